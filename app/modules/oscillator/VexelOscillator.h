#pragma once
// The oscillator module: a waveform laid along the raster of the frame (one frame lasts a sixtieth of a
// second, so n times 60 Hz gives n bands standing still), shaped (saw, triangle, sine) or keyed into a
// window, and coloured; modulated by an image ("Mod In") on its phase, key or hue, and in frequency by a
// control value ("FM In"). With the source "Camera" it shapes the brightest channel of "Camera In".
//
// The static hook turns the knobs into filter controls (only in frames where a knob moved); the
// per-frame hook advances the phase, pulls a synced phase to a cycle boundary and chooses one of three
// routes: Phase (source, shaper with phase modulation, colorizer), Key (source, keyer, colorizer) and
// Hue (source, shaper, hue colorizer; the plain colorizer while nothing modulates it). Each route has
// filters of its own, all wired from the start and all given the knobs' values; "Out" is a select over
// the routes' ends (KXSelect), and the modulation image (the empty image while the amount is 0 or
// nothing is plugged in) is a select on a choice that the hue route's end shares. So the GPU layer
// knows every route and builds their programs ahead of a switch.
//
// Threads: setup, views, setDefaultHueValue and cleanUp on the main thread; the hooks and the
// remote-control actions on the render queue. View changes from the hooks go to the main queue.
#include "app/modules/base/VexelDefaultHue.h"
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/oscillator/VexelOscFreqValueLabel.h"
#include "app/modules/oscillator/VexelOscShapeKeySwitchView.h"
#include "engine/model/runtime/views/HZXControlViewLook.h"
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXColorPickerParamAdapter.h"

#include <QPointer>

#include <array>
#include <memory>

class HZXParamHueSat;
class KXChoice;
class KXColor;
class KXSelect;
class KXFilterMaxComponent;
class QRVNMapping;
class VexelFilterColorizer;
class VexelFilterColorizerHueMod;
class VexelFilterKeyer;
class VexelFilterOscillator;
class VexelFilterShaper;

class VexelOscillator : public VexelModuleController, public VexelDefaultHue {
public:
    enum Source { SourceOsc = 0, SourceCamera = 1 };
    enum ModDestination { ModPhase = 0, ModKey = 1, ModHue = 2 };

    // The frequency as three remote-control parts.
    struct FreqGranular {
        double coarse = 0, fine = 0.5, extraFine = 0.5;
    };
    // The frequency knob's rotations for the three parts.
    static double rotationsForGranular(const FreqGranular& parts);
    // The colorizer factors of (hue, saturation, value 1).
    static std::array<double, 3> rgbFactors(double hue, double saturation);
    // Snapping towards the frame rate: f moved towards the nearest multiple of 59.99999880000003 Hz by
    // clamp(sync, 0, 1) of the distance.
    static double snappedFrequency(double f, double sync);
    // The sixteen frequencies the knob snaps to, in rotations.
    std::vector<double> frequencySnapRotations() const;

    ~VexelOscillator() override;

    // The knob class of the frequency knob: the coarse ring with its fine inner knob once the
    // application's theme is set up, otherwise none (the theme's knob class stands in).
    static HZXKnobClass frequencyKnobClass();

    QString displayName() const override;
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void setDefaultHueValue(double hue) override;
    void setup() override;
    // View 0 (knobs): the frequency knob, the source and destination choices, the shape, sync and
    // modulation knobs in two columns, the colour swatch for hue and saturation (the mixer's level knob
    // joins it at the bottom right). View 1 (patch): the four jacks, an arrow towards the next
    // oscillator for A and B.
    void positionControlsInViewNumber(int viewNumber) override;
    void saveInternalParams() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;
    void rendererDimensionsChanged(double width, double height) override;
    void copyInfoToCore() override;
    void cleanUp() override;
    bool isUsingProperty(const HZXProperty& property) const override;
    std::optional<double> extraLikelihoodToGenerateVariationsForProperty(const HZXProperty& property) const override;
    void updateVerticalCoefficient();

    // The number of routes and the route chosen in the last frame (render queue).
    static constexpr int kRouteCount = 3;
    int currentRoute() const { return currentRoute_; }
    // Whether the last frame modulated (an amount above 0 and a picture on "Mod In").
    bool isModulated() const;

    // State and filters (tests, the rack).
    double freq() const { return freq_; }
    double fmModAmount() const { return fmModAmount_; }
    double previousPhase() const { return previousPhase_; }
    double phaseCorrectionSpeed() const { return phaseCorrectionSpeed_; }
    double verticalCoefficient() const { return verticalCoefficient_; }
    double previousCalculatedFreq() const { return previousCalculatedFreq_; }
    bool isAfterFirstFrame() const { return isAfterFirstFrame_; }
    const FreqGranular& freqGranular() const { return freqGranular_; }
    const std::shared_ptr<VexelFilterOscillator>& filterOsc() const { return filterOsc_; }
    // The routes' filters: the phase route's shaper and colorizer, the key route's keyer and colorizer,
    // the hue route's shaper, plain colorizer and hue colorizer.
    const std::shared_ptr<VexelFilterShaper>& filterShaper() const { return filterShaper_; }
    const std::shared_ptr<VexelFilterColorizer>& filterColorizer() const { return filterColorizer_; }
    const std::shared_ptr<VexelFilterKeyer>& filterKeyer() const { return filterKeyer_; }
    const std::shared_ptr<VexelFilterColorizer>& filterKeyColorizer() const { return filterKeyColorizer_; }
    const std::shared_ptr<VexelFilterShaper>& filterHueShaper() const { return filterHueShaper_; }
    const std::shared_ptr<VexelFilterColorizer>& filterHueColorizer() const { return filterHueColorizer_; }
    const std::shared_ptr<VexelFilterColorizerHueMod>& filterColorizerHueMod() const { return filterColorizerHueMod_; }
    // What "Out" carries: the select over the routes' ends; and the end the last frame chose.
    const std::shared_ptr<KXSelect>& out() const { return out_; }
    KXDrawable* chosenEnd() const;
    const std::shared_ptr<KXFilterMaxComponent>& filterMax() const { return filterMax_; }
    const std::shared_ptr<QRVNMapping>& rotationsToFreqMapping() const { return rotationsToFreqMapping_; }
    const std::shared_ptr<QRVNMapping>& freqToRotationsMapping() const { return freqToRotationsMapping_; }
    const std::shared_ptr<QRVNMapping>& modMapping() const { return modMapping_; }
    const std::shared_ptr<QRVNMapping>& fmMapping() const { return fmMapping_; }
    const std::shared_ptr<HZXParamHueSat>& hueSatParam() const { return hueSatParam_; }
    HZXRCLegacyNodeAdapter::Ref colorizerNode() const { return colorizerNode_.lock(); }
    // Whether the sync knob sat at exactly 2 in the last frame (the frequency label's flag).
    bool isVerticallySynced() const { return isVerticallySynced_; }
    // The knob panel's views (main thread; none before the layout).
    HZXColorPicker* colorPicker() const { return colorPicker_; }
    VexelOscShapeKeySwitchView* shapeGraphicLabel() const { return shapeGraphicLabel_; }
    VexelOscFreqValueLabel* freqValueLabel() const { return freqValueLabel_; }

private:
    // The module's letter: "B" for oscB, "C" for oscC, "A" otherwise.
    QString letter() const;
    template <class Choice>
    void addChoice(const QString& name, const QString& displayName, const QStringList& labels);
    // Hands the frequency label its vertical-sync flag and coefficient on the main queue.
    void postFrequencyLabelState(bool verticallySynced, double coefficient);
    void shapeRemoteControl();
    // The routes wired once, from the source select and the modulation select to "Out".
    void wireRoutes();

    bool isAfterFirstFrame_ = false;
    int currentRoute_ = ModPhase;
    bool previousVerticalSync_ = false;
    bool isVerticallySynced_ = false;
    std::shared_ptr<VexelFilterOscillator> filterOsc_;
    std::shared_ptr<VexelFilterShaper> filterShaper_;
    std::shared_ptr<VexelFilterColorizer> filterColorizer_;
    std::shared_ptr<VexelFilterColorizerHueMod> filterColorizerHueMod_;
    std::shared_ptr<VexelFilterKeyer> filterKeyer_;
    std::shared_ptr<VexelFilterColorizer> filterKeyColorizer_;
    std::shared_ptr<VexelFilterShaper> filterHueShaper_;
    std::shared_ptr<VexelFilterColorizer> filterHueColorizer_;
    std::shared_ptr<KXFilterMaxComponent> filterMax_;
    // The choices: the source (ramp or camera), the modulation (off or on: also the hue route's end),
    // the route. And the selects on them.
    std::shared_ptr<KXChoice> sourceChoice_;
    std::shared_ptr<KXChoice> modChoice_;
    std::shared_ptr<KXChoice> routeChoice_;
    std::shared_ptr<KXSelect> source_;
    std::shared_ptr<KXSelect> mod_;
    std::shared_ptr<KXSelect> hueEnd_;
    std::shared_ptr<KXSelect> out_;
    std::shared_ptr<KXColor> white_;
    double freq_ = 1;
    double previousCalculatedFreq_ = 1;
    double fmModAmount_ = 0;
    std::shared_ptr<QRVNMapping> rotationsToFreqMapping_;
    std::shared_ptr<QRVNMapping> freqToRotationsMapping_;
    std::shared_ptr<QRVNMapping> modMapping_;
    std::shared_ptr<QRVNMapping> fmMapping_;
    double verticalCoefficient_ = 0;
    double phaseCorrectionSpeed_ = 0.1;
    std::shared_ptr<QRVNMapping> phaseCorrectionSpeedMapping_;
    double previousPhase_ = 0;
    std::shared_ptr<HZXParamHueSat> hueSatParam_;
    std::weak_ptr<HZXRCLegacyNodeAdapter> colorizerNode_;
    FreqGranular freqGranular_;
    QPointer<HZXColorPicker> colorPicker_;
    QPointer<HZXColorPickerParamAdapter> colorPickerAdapter_;  // a child of the picker
    QPointer<VexelOscShapeKeySwitchView> shapeGraphicLabel_;
    QPointer<VexelOscFreqValueLabel> freqValueLabel_;
    // The label's state as last posted (main thread).
    bool labelVerticallySynced_ = false;
    double labelVerticalCoefficient_ = 0;
};
