#pragma once
// The factory preset pack: its id, version and author, and one recipe per preset (its name, the text the
// guide shows for it, and the steps that build it on the factory rack). Raise kVersion whenever a recipe
// changes, so installed copies are replaced at the next launch.
#include <QString>

#include <functional>
#include <vector>

class VexelPresetBuilder;

class VexelFactoryPresets {
public:
    static constexpr const char* kPackID = "com.Quorvane.Vexel.factory";
    static constexpr const char* kPackName = "Vexel Factory Presets";
    static constexpr int kVersion = 1;
    static constexpr const char* kAuthorName = "Quorvane";

    struct Recipe {
        QString name;
        QString description;
        std::function<void(VexelPresetBuilder&)> build;
    };
    static const std::vector<Recipe>& recipes();

    // The knob position of the oscillators' frequency knob that gives the frequency (in hertz).
    static double rotationsForHertz(double hertz);
};
