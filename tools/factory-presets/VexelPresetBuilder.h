#pragma once
// Builds factory presets the way a user does in the window: the factory rack of the patch template (a new
// patch), knobs turned, cables plugged, snapshots saved with the pad, frames run. It then saves the working
// patch as the rack saves one (the core's values into the model, the drawn frame as its preview) and writes
// it as a patch package, as the browser's export does. Main thread; the frames run on the rack's render
// queue, one at a time, at 60 frames a second of patch time.
#include <QSizeF>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class Author;
class HZXPatch;
class HZXRackController;
class HZXRenderer;
class HZXRendererRackLink;

class VexelPresetBuilder {
public:
    // A rack with a renderer of the given size; check ready() before building.
    explicit VexelPresetBuilder(QSizeF renderSize);
    ~VexelPresetBuilder();

    bool ready() const;
    // A new working patch: the factory rack at its defaults.
    void begin();
    // A knob of a module (its value in the knob's own range), a choice by its index.
    void knob(const char* module, const char* param, double value);
    void choice(const char* module, const char* param, int index);
    // A cable from an output jack to an input jack.
    void cable(const char* fromModule, const char* output, const char* toModule, const char* input);
    // Saves the knobs as they are now into one of the pad's four slots (0 to 3, the order of its Save
    // buttons), as that button does.
    void saveSnapshot(int slot);
    // Moves the pad's puck (0..1 each way, as a drag on the pad reports it), as a drag does.
    void movePad(double x, double y);
    void frames(int count);
    // The working patch saved with its preview under the name and written as a package into the folder;
    // the package's path, nothing when it could not be written.
    std::optional<std::filesystem::path> finish(const QString& name, const std::shared_ptr<Author>& author,
                                                const std::filesystem::path& folder);

    std::shared_ptr<HZXPatch> working() const;

private:
    void frame();

    std::shared_ptr<HZXRackController> rack_;
    std::shared_ptr<HZXRenderer> renderer_;
    std::shared_ptr<HZXRendererRackLink> link_;
    double time_ = 0;
};
