#pragma once
// What the camera module and the external-connections module share: each output port is fed by one
// video source (an HZXVideoInputState with its picker, its params in the module and its keys in this
// machine's settings), the port carries the newest frame of its source, is cleared when the source
// becomes none or goes, and the LED beside it is lit exactly while a source is chosen.
//
// Threads: set-up, layout, pickers and LEDs on the main thread; frames on the render queue. Clearing a port is the one synchronous hop to the render queue:
// it runs on the main thread, which the render queue never waits for (the main thread is asserted).
#include "app/modules/base/VexelModuleController.h"
#include "engine/render/video_in/HZXVideoInputManagerAggregate.h"
#include "engine/render/video_in/HZXVideoInputStateDelegate.h"

#include <QPointer>

#include <memory>
#include <vector>

class HZXVideoInputState;
class HZXVideoSourcePickerIconOnly;
class QRVNLEDView;
class QSettings;

class VexelVideoSourceModule : public VexelModuleController, public HZXVideoInputStateDelegate {
public:
    struct Source {
        QString postfix;   // of the params and keys: "", "Input1", "Input2"
        QString portName;  // the output it feeds
        std::shared_ptr<HZXVideoInputState> state;
        // The titled picker (HZXVideoSourcePicker) or the icon-only one beside a jack; the panel view owns
        // it once laid out, the module until then.
        QPointer<HZXVideoSourcePickerIconOnly> picker;
        QPointer<QRVNLEDView> led;  // once the patch panel is laid out
    };

    // Tests replace the machine's input managers and settings for modules made afterwards; none
    // restores the system's.
    static void setInputManagerMakerForTests(HZXVideoInputManagerAggregate::ChildMaker maker);
    static void setSettingsForTests(std::shared_ptr<QSettings> settings);

    const std::vector<Source>& sources() const { return sources_; }
    // The source feeding `portName`; none for another port.
    const Source* sourceForPort(const QString& portName) const;

    ~VexelVideoSourceModule() override;

    // Module hooks.
    void setPerFrameParameters(double time) override;
    void rendererDimensionsChanged(double width, double height) override;

    // HZXVideoInputStateDelegate.
    std::shared_ptr<KXContext> kestrixContext() override { return HZXModuleController::kestrixContext(); }
    std::shared_ptr<KXContext> kestrixContext() const override { return HZXModuleController::kestrixContext(); }
    bool saveVideoSourcesWithCurrentPatch() override;
    void clearPortImageForVideoInputState(HZXVideoInputState& state) override;
    void hasSelectedSourceUpdated(bool hasSelectedSource, HZXVideoInputState& state) override;

    // The LED beside a port gets the brightness of `hasSelectedSource` (0.85 lit, 0 dark); nothing
    // happens while it does not exist.
    static void updateLED(QRVNLEDView* led, bool hasSelectedSource);
    static constexpr double kLitBrightness = 0.85;

protected:
    // From setup, one per output: the picker (titled, or icon-only), the three params "selectedID", "selectedName" and
    // "selectedType" with the postfix, the settings keys with the postfix, and the state (which
    // lists the inputs and restores the choice at once).
    Source& addSource(const QString& postfix, const QString& portName, bool titledPicker);
    // The base LED beside a port, in the theme's white with two prerendered steps.
    QRVNLEDView* addLEDToPort(const std::shared_ptr<HZXPort>& port) override;
    // From layout: the LED beside the source's port (at `centre` where the port has no jack view in
    // the panel), lit from the state at once.
    QRVNLEDView* addLEDToPort(Source& source, QWidget* container, QPoint centre);

private:
    Source* sourceForState(const HZXVideoInputState& state);
    std::vector<Source> sources_;
};
