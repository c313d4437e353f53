/*
 * Builds the shared interface and its MIDI part, and carries changes both ways between them and
 * the engine. User actions pass through stores that forward to the configuration sender, while
 * address and MIDI reports from the engine are queued to the main thread before they change any
 * state. The shared part must be built first, because the MIDI part uses its state, view gateway
 * and ui. Loading a patch later adds collections and their overlay views to what was built here.
 */
#include "engine/model/remote_control/HZXRemoteControlUI.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/remote_control/HZXRCEndpoints.h"
#include "engine/model/remote_control/HZXRCSelectedAddress.h"
#include "engine/model/remote_control/HZXRemoteControlUIConversions.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNDispatch.h"
#include "remote_ui/midi/QRVNRCMidiOverlayMakers.h"

#include <set>

// The delegate and the configuration sender are kept as plain pointers, so both must outlive this
// object. A null theme is replaced by the default one.
HZXRemoteControlUI::HZXRemoteControlUI(HZXRemoteControlUIDelegate& delegate, std::shared_ptr<QRVNRCTheme> theme,
                                       HZXRCConfigSenderWrapper& configDelegate)
    : alive_(std::make_shared<char>()), theme_(std::move(theme)), delegate_(&delegate), configDelegate_(&configDelegate) {
    if (!theme_) {
        theme_ = QRVNRCTheme::theme();
    }
    createSharedUI();
    createMidiUI();
}

HZXRemoteControlUI::~HZXRemoteControlUI() {
    // Nothing that hears the interface reaches this object from here on.
    alive_.reset();
    // The mode is left only after alive_ is gone, so what this reports does not travel on to the
    // delegate, which may itself be in its destructor.
    if (ui_ && ui_->isInRCMode()) {
        ui_->leaveRCMode();
    }
}

std::shared_ptr<QRVNRCTheme> HZXRemoteControlUI::applicationTheme() {
    auto theme = QRVNRCTheme::theme();
    const std::string appName = HZXGlobalSettings::appName();
    if (!appName.empty()) {
        theme->appName = QString::fromStdString(appName);
    }
    theme->buttonTheme = HZXTheme::buttonBaseTheme();
    // A name for which the theme has no valid colour leaves the default in place.
    const auto take = [](const char* name, QColor& into) {
        const QColor color = HZXTheme::color(QString::fromLatin1(name));
        if (color.isValid()) {
            into = color;
        }
    };
    take(kHZXThemePanelBackgroundColor, theme->panelBackgroundColor);
    if (const HZXTheme::Entry pattern = HZXTheme::colorObject(QString::fromLatin1(kHZXThemePanelBackgroundPattern))) {
        theme->panelBackgroundPattern = *pattern;
    }
    take(kHZXThemePanelTextColor, theme->panelTextColor);
    take(kHZXThemePanelRecessedColor, theme->panelRecessedColor);
    take(kHZXThemeGutterColor, theme->gutterColor);
    // Derived from the panel background, so it has to follow the step that may replace that
    // colour.
    theme->borderColor = QRVNColor::lighten(theme->panelBackgroundColor, 0.04);
    theme->borderLightnesses = QRVNEdgeInsets{0.02, 0.0, -0.02, 0.0};
    theme->infoColor = QColor::fromRgbF(0.84f, 0.68f, 0.16f, 1.0f);
    return theme;
}

HZXRemoteControl::UserInterfaceFactory HZXRemoteControlUI::factory() {
    // The theme is read when the interface is made, not when the factory is handed out, so theme
    // settings made in between still count.
    return [](HZXRemoteControlUIDelegate& delegate, HZXRCConfigSenderWrapper& config) -> std::unique_ptr<HZXRemoteControlUserInterface> {
        return std::make_unique<HZXRemoteControlUI>(delegate, applicationTheme(), config);
    };
}

void HZXRemoteControlUI::installOverlayMakers() {
    HZXRCOverlayViews::setCircleMaker(&QRVNRCMidiMakeCircleOverlay);
    HZXRCOverlayViews::setRectangleMaker(&QRVNRCMidiMakeRectangleOverlay);
}

void HZXRemoteControlUI::createSharedUI() {
    rcState_ = QRVNRCState::state();
    // Every selection change is mirrored to the engine from here on.
    rcState_->selection()->setSelectedAddressState(std::make_shared<HZXRCSelectedAddress>(*configDelegate_));
    // The selection already has its engine-mirroring state when the query is built from it. The
    // query goes into the gateway and the gateway into the ui, which fixes the order of these
    // steps.
    QRVNRCPopupViewModelQuery query = QRVNRCCreatePopupViewModelQuery(rcState_->addressSpace(), rcState_->selection());
    viewGateway_ = std::make_shared<QRVNRCViewGatewayCocoa>(self<QRVNRCUIController>(), theme_, std::move(query));
    ui_ = QRVNRCUI::create(rcState_, viewGateway_);
    contextPresenterReceiver_ = std::make_unique<QRVNRCContextPresenterReceiver>(this);
}

void HZXRemoteControlUI::createMidiUI() {
    // One mapping store goes to both the MIDI state and the presenter, so user requests and the
    // engine's reports meet in the same object.
    auto mappings = std::make_shared<HZXRCMidiMappings>(*configDelegate_);
    // Kept under its concrete type as well, because setChanged and inner are called on it later.
    endpoints_ = std::make_shared<HZXRCEndpoints>(*configDelegate_);
    midiState_ = QRVNRCMidiState::create(rcState_->addressSpace(), rcState_->selection(), mappings, endpoints_);
    midiState_->addMidiStateListener(self<QRVNRCMidiStateListener>());
    midiPresenter_ = std::make_unique<HZXRCMidiPresenter>(mappings, midiState_->endpoints());
    midiViewGateway_ = std::make_shared<QRVNRCMidiViewGatewayCocoa>(viewGateway_);
    ui_->addProtocolUI(QRVNRCMidiUI::create(midiState_, midiViewGateway_, self<QRVNRCMidiController>()));
}

void HZXRemoteControlUI::registerCollections(const std::vector<HZXRCCollectionInfo>& collections) {
    const std::shared_ptr<QRVNRCAddressSpace>& space = rcState_->addressSpace();
    for (const HZXRCCollectionInfo& info : collections) {
        QRVNRCCollectionIdRef id = space->queryCollectionForPath(info.path);
        if (!id) {
            // A path seen for the first time; one seen before keeps its first registration and its addresses.
            id = QRVNRCCollectionId::collectionId();
            space->registerCollections({HZXStateCollectionRegInfoFromCollectionInfo(info, id)});
        }
        // This runs for known paths too: didLoadPatch drops the overlay views before collections
        // are registered again, so each needs a new view under its kept id.
        midiViewGateway_->registerOverlayView(HZXOverlayCreationInfoFromCollectionInfo(info, id));
    }
}

// This only adds: an id allowed earlier and absent from the list stays allowed. Each id goes
// through the normal allow call, so the engine hears of it as well.
void HZXRemoteControlUI::setAllowedMidiSources(const std::vector<std::int32_t>& endpointIds) {
    const std::shared_ptr<QRVNRCMidiEndpointsState>& endpoints = midiState_->endpoints();
    for (std::int32_t id : endpointIds) {
        endpoints->allowEndpoint(id);
    }
}

// Connected endpoints come first, then allowed ids that are not connected, so saving does not lose
// the permission of an unplugged device. With 5 enabled and 7 disabled present, and 5 and 9
// allowed, the result is 5 with its name, then 9 without one.
std::vector<HZXRemoteControlEndpoint> HZXRemoteControlUI::queryAllowedMidiSources() const {
    std::vector<HZXRemoteControlEndpoint> enabled;
    std::set<std::int32_t> present;
    for (const QRVNRCMidiEndpoint& endpoint : midiState_->endpoints()->queryMidiEndpoints()) {
        // Recorded before the enabled test, so a connected endpoint is judged by its own flag
        // alone and is not added again below.
        present.insert(endpoint.endpointId);
        if (endpoint.isEnabled) {
            enabled.push_back({endpoint.endpointId, endpoint.name.toStdString(), endpoint.isSource});
        }
    }
    for (std::int32_t id : endpoints_->inner().allowedSources()) {
        if (!present.contains(id)) {
            // An absent endpoint has no name to give, and it counts as a source because its id
            // comes from the allowed sources.
            enabled.push_back({id, std::string(), true});
        }
    }
    return enabled;
}

void HZXRemoteControlUI::setAllowedMidiSourcesChanged(std::function<void()> changed) {
    endpoints_->setChanged(std::move(changed));
}

void HZXRemoteControlUI::addressRegistered(std::uint16_t address, std::string path) {
    std::weak_ptr<QRVNRCAddressSpace> weak = rcState_->addressSpace();
    // Addresses announced while the engine is being created on the main thread are only queued
    // here, so they enter the address space after that creation has returned.
    QRVNDispatch::dispatchAsyncToMainQueue([weak, address, path = QString::fromStdString(path)] {
        if (const auto space = weak.lock()) {
            space->registerAddress(address, path);
        }
    });
}

void HZXRemoteControlUI::popupWasClosed() {
    if (delegate_) {
        // HZXRemoteControl answers this by leaving the mode, which calls back into this
        // interface's leaveRCMode before this call returns.
        delegate_->rcPopupClosed();
    }
}
