#pragma once
// The glue between the remote control and its user interface. It builds the shared state and popup kit,
// then the MIDI interface, answers their callbacks by talking to the engine through the configuration
// sender (the selection, learn switched off while a mapping is edited and on again after, recreations),
// turns each patch load's collections into registered collections and overlays, and receives the engine's
// presenter calls: address announcements and the MIDI presenter's changes hop to the main queue before
// they touch any state. Made by the remote control through factory(), before the engine, and lives until
// the remote control goes. GUI thread, except the presenter records' functions.

#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "engine/model/remote_control/HZXRCEndpoints.h"
#include "engine/model/remote_control/HZXRCMidiPresenter.h"
#include "engine/model/remote_control/HZXRemoteControl.h"
#include "engine/model/remote_control/HZXRemoteControlUIDelegate.h"
#include "engine/model/remote_control/HZXRemoteControlUserInterface.h"
#include "engine/model/remote_control/QRVNRCContextPresenterReceiver.h"
#include "remote_ui/midi/QRVNRCMidiControllers.h"
#include "remote_ui/midi/QRVNRCMidiState.h"
#include "remote_ui/midi/QRVNRCMidiStateListener.h"
#include "remote_ui/midi/QRVNRCMidiUI.h"
#include "remote_ui/midi/QRVNRCMidiViewGatewayCocoa.h"
#include "remote_ui/rc/QRVNRCState.h"
#include "remote_ui/rc/QRVNRCTheme.h"
#include "remote_ui/rc/QRVNRCUI.h"
#include "remote_ui/rc/QRVNRCUIController.h"
#include "remote_ui/rc/QRVNRCViewGatewayCocoa.h"

#include <memory>

class HZXRemoteControlUI : public HZXRemoteControlUserInterface,
                           public QRVNRCUIController,
                           public QRVNRCMidiController,
                           public QRVNRCContextPresenterService,
                           public QRVNRCMidiStateListener {
public:
    // The delegate and the configuration sender are the remote control's and outlive the glue.
    HZXRemoteControlUI(HZXRemoteControlUIDelegate& delegate, std::shared_ptr<QRVNRCTheme> theme,
                       HZXRCConfigSenderWrapper& configDelegate);
    ~HZXRemoteControlUI() override;
    HZXRemoteControlUI(const HZXRemoteControlUI&) = delete;
    HZXRemoteControlUI& operator=(const HZXRemoteControlUI&) = delete;

    // The popup's look from the application's theme and name.
    static std::shared_ptr<QRVNRCTheme> applicationTheme();
    // Makes the glue with the application's theme, for HZXRemoteControl::create.
    static HZXRemoteControl::UserInterfaceFactory factory();
    // Gives every parameter that asks for an overlay the MIDI interface's circle or rectangle. Before the
    // rack builds its views.
    static void installOverlayMakers();

    // HZXRemoteControlUserInterface.
    ContextPresenterReceiverInfo contextPresenterReceiverInfo() override { return contextPresenterReceiver_->receiverInfo(); }
    MidiPresenterReceiverInfo midiPresenterReceiverInfo() override { return midiPresenter_->receiverInfo(); }
    void setParentWindow(QWidget* window) override { viewGateway_->setParentWindow(window); }
    void enterRCMode() override { ui_->enterRCMode(); }
    void leaveRCMode() override { ui_->leaveRCMode(); }
    bool isInRCMode() const override { return ui_->isInRCMode(); }
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override;
    void unregisterOverlayViews() override { midiViewGateway_->unregisterAllOverlayViews(); }
    void setAllowedMidiSources(const std::vector<std::int32_t>& endpointIds) override;
    // The enabled endpoints that are there, in the store's order, then the allowed ones that are not
    // connected now (without a name), so a source unplugged for one run stays allowed.
    std::vector<HZXRemoteControlEndpoint> queryAllowedMidiSources() const override;
    void setAllowedMidiSourcesChanged(std::function<void()> changed) override;
    void cleanup() override {}

    // QRVNRCContextPresenterService: the announcement is queued for the main queue; the selection needs nothing.
    void addressRegistered(std::uint16_t address, std::string path) override;
    void addressSelected(std::uint16_t) override {}

    // QRVNRCUIController.
    void popupWasClosed() override;
    void popupDidPressDelete() override { ui_->popupDidPressDelete(); }

    // QRVNRCMidiStateListener: no learning while a mapping is edited.
    void beganEditingMidiMapping() override { configDelegate_->disableMidiLearn(); }
    void stoppedEditingMidiMapping() override { configDelegate_->enableMidiLearn(); }

    // QRVNRCMidiController.
    void recreateMappingForAddress(std::uint16_t address, std::uint8_t inputType) override {
        configDelegate_->recreateMappingForAddress(address, inputType);
    }

    const std::shared_ptr<QRVNRCState>& rcState() const { return rcState_; }
    const std::shared_ptr<QRVNRCMidiState>& midiState() const { return midiState_; }
    const std::shared_ptr<QRVNRCViewGatewayCocoa>& viewGateway() const { return viewGateway_; }
    const std::shared_ptr<QRVNRCMidiViewGatewayCocoa>& midiViewGateway() const { return midiViewGateway_; }
    const std::shared_ptr<QRVNRCUI>& ui() const { return ui_; }
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    const std::shared_ptr<HZXRCMidiMappings>& mappings() const { return midiPresenter_->mappingsState(); }

private:
    void createSharedUI();
    void createMidiUI();
    // This object as a shared owner that owns nothing: the listener lists and gateways hold it weakly,
    // and every weak reference expires when the glue goes.
    template <class T>
    std::shared_ptr<T> self() {
        return std::shared_ptr<T>(alive_, static_cast<T*>(this));
    }

    std::shared_ptr<void> alive_;
    std::shared_ptr<QRVNRCState> rcState_;
    std::shared_ptr<QRVNRCMidiState> midiState_;
    std::shared_ptr<QRVNRCViewGatewayCocoa> viewGateway_;
    std::shared_ptr<QRVNRCMidiViewGatewayCocoa> midiViewGateway_;
    std::shared_ptr<QRVNRCUI> ui_;
    std::shared_ptr<QRVNRCTheme> theme_;
    HZXRemoteControlUIDelegate* delegate_;
    HZXRCConfigSenderWrapper* configDelegate_;
    std::unique_ptr<QRVNRCContextPresenterReceiver> contextPresenterReceiver_;
    std::unique_ptr<HZXRCMidiPresenter> midiPresenter_;
    std::shared_ptr<HZXRCEndpoints> endpoints_;
};
