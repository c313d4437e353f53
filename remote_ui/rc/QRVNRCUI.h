#pragma once
// Ties remote-control mode to the popup and to the protocol user interfaces. It is the first mode
// listener, so on a mode change the popup shows (or hides and the selection resets) before any protocol
// user interface hears of it; the first protocol added is the active one. Made with create(). GUI thread.

#include "remote_ui/rc/QRVNRCProtocolUI.h"
#include "remote_ui/rc/QRVNRCState.h"
#include "remote_ui/rc/QRVNRCViewGateway.h"

#include <memory>
#include <vector>

class QRVNRCUI : public QRVNRCModeListener, public std::enable_shared_from_this<QRVNRCUI> {
public:
    static std::shared_ptr<QRVNRCUI> create(std::shared_ptr<QRVNRCState> state,
                                            std::shared_ptr<QRVNRCViewGateway> viewGateway);

    // Appends it, then registers it as mode listener and as address-space listener.
    void addProtocolUI(std::shared_ptr<QRVNRCProtocolUI> protocol);
    void enterRCMode() { state_->mode()->enterRCMode(); }
    void leaveRCMode() { state_->mode()->leaveRCMode(); }
    bool isInRCMode() const { return state_->mode()->isInRCMode(); }
    // The Delete key in the popup: reaches the active protocol only in the mode while a collection is browsed.
    void popupDidPressDelete();
    std::shared_ptr<QRVNRCProtocolUI> activeProtocol() const { return protocols_.empty() ? nullptr : protocols_.front(); }

    void rcModeEntered() override;
    void rcModeLeft() override;

    const std::shared_ptr<QRVNRCState>& state() const { return state_; }
    const std::shared_ptr<QRVNRCViewGateway>& viewGateway() const { return viewGateway_; }

    QRVNRCUI(std::shared_ptr<QRVNRCState> state, std::shared_ptr<QRVNRCViewGateway> viewGateway)
        : state_(std::move(state)), viewGateway_(std::move(viewGateway)) {}

private:
    std::shared_ptr<QRVNRCState> state_;
    std::shared_ptr<QRVNRCViewGateway> viewGateway_;
    std::vector<std::shared_ptr<QRVNRCProtocolUI>> protocols_;
};
