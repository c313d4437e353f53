#pragma once
// The oscillator module: a waveform laid along the raster of the frame (one frame lasts a sixtieth of a
// second, so n times 60 Hz gives n bands standing still), shaped (saw, triangle, sine) or keyed into a
// window, and coloured; modulated by an image ("Mod In") on its phase, key or hue, and in frequency by a
// control value ("FM In"). With the source "Camera" it shapes the brightest channel of "Camera In".
//
// The static hook turns the knobs into filter controls (only in frames where a knob moved); the
// per-frame hook advances the phase, pulls a synced phase to a cycle boundary and wires one of three
// routes: Phase (source, shaper with phase modulation, colorizer), Key (source, keyer, colorizer) and
// Hue (source, shaper, hue colorizer; the plain colorizer while nothing modulates it). The first frame takes every filter of the three routes past its
// first pass (warming passes, KXContext::Warming) and then draws what the frame draws once per route,
// so switching routes later never builds a GPU program during a frame. A mixer fusing this oscillator
// into its chain draws those routes itself, combined with the other oscillators' (the oscillator then
// leaves them to it); pulled alone, the oscillator draws its own output per route.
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
class KXColor;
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

    // For a module that fuses this oscillator's output into its own chain and warms that chain: the
    // number of routes, the route wired in the last frame, and the chain rewired to `destination` with
    // the last frame's source and modulation image (render queue, after this frame's per-frame hook).
    // The end it answers is what "Out" carries on that route; rewireRoute(currentRoute()) puts the
    // frame's own route back. The second form modulates with `mod` instead (another oscillator's end
    // when that oscillator, feeding this one's "Mod In", is rewired too).
    static constexpr int kRouteCount = 3;
    int currentRoute() const { return currentRoute_; }
    const std::shared_ptr<KXDrawable>& frameModImage() const { return frameMod_; }
    std::shared_ptr<KXDrawable> rewireRoute(int destination);
    std::shared_ptr<KXDrawable> rewireRoute(int destination, const std::shared_ptr<KXDrawable>& mod);
    // Said in the first frame by a module that warms this oscillator's routes with its own chain: the
    // oscillator's warming after the pull then draws nothing.
    void leaveRouteWarmingToItsReader() { routesWarmedByReader_ = true; }
    bool warmAfterPull(const std::shared_ptr<KXDrawable>& frameEnd, KXContext& context) override;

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
    const std::shared_ptr<VexelFilterShaper>& filterShaper() const { return filterShaper_; }
    const std::shared_ptr<VexelFilterColorizer>& filterColorizer() const { return filterColorizer_; }
    const std::shared_ptr<VexelFilterColorizerHueMod>& filterColorizerHueMod() const { return filterColorizerHueMod_; }
    const std::shared_ptr<VexelFilterKeyer>& filterKeyer() const { return filterKeyer_; }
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
    // Wires the route of `destination` from `source` with modulation image `mod`; answers its end.
    std::shared_ptr<KXDrawable> wireRoute(int destination, const std::shared_ptr<KXDrawable>& source,
                                         const std::shared_ptr<KXDrawable>& mod);
    // Every filter of the three routes drawn once on its own (its program built), so that a rewiring
    // fuses it at once.
    void takeRoutesPastTheirFirstPass(const std::shared_ptr<KXDrawable>& source);
    // Draws `end` once per route (the routes' programs), then wires the frame's own route back.
    void warmRoutesThrough(const std::shared_ptr<KXDrawable>& end, KXContext& context);

    bool isAfterFirstFrame_ = false;
    bool routesWarmedByReader_ = false;
    int currentRoute_ = ModPhase;
    std::shared_ptr<KXDrawable> frameSource_;
    std::shared_ptr<KXDrawable> frameMod_;
    bool previousVerticalSync_ = false;
    bool isVerticallySynced_ = false;
    std::shared_ptr<VexelFilterOscillator> filterOsc_;
    std::shared_ptr<VexelFilterShaper> filterShaper_;
    std::shared_ptr<VexelFilterColorizer> filterColorizer_;
    std::shared_ptr<VexelFilterColorizerHueMod> filterColorizerHueMod_;
    std::shared_ptr<VexelFilterKeyer> filterKeyer_;
    std::shared_ptr<KXFilterMaxComponent> filterMax_;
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
