/*
 * Turns mode changes into popup and selection changes, and hands the popup's Delete to the active
 * protocol. The listener is registered in create(), not in the constructor, because a weak
 * reference needs the shared_ptr to exist first.
 */
#include "remote_ui/rc/QRVNRCUI.h"

std::shared_ptr<QRVNRCUI> QRVNRCUI::create(std::shared_ptr<QRVNRCState> state,
                                           std::shared_ptr<QRVNRCViewGateway> viewGateway) {
    auto ui = std::make_shared<QRVNRCUI>(std::move(state), std::move(viewGateway));
    ui->state_->mode()->addModeListener(std::weak_ptr<QRVNRCModeListener>(ui));
    return ui;
}

void QRVNRCUI::addProtocolUI(std::shared_ptr<QRVNRCProtocolUI> protocol) {
    if (!protocol)
        return;
    // This list keeps the protocol alive; the two registrations below hold it only weakly.
    protocols_.push_back(protocol);
    state_->mode()->addModeListener(std::weak_ptr<QRVNRCModeListener>(protocol));
    state_->addressSpace()->addListener(std::weak_ptr<QRVNRCAddressSpaceListener>(protocol));
}

void QRVNRCUI::popupDidPressDelete() {
    if (!isInRCMode() || !state_->selection()->queryBrowsingCollectionId())
        return;
    if (auto protocol = activeProtocol())
        protocol->popupDidPressDelete();
}

void QRVNRCUI::rcModeEntered() {
    if (viewGateway_)
        viewGateway_->popupShow();
}

void QRVNRCUI::rcModeLeft() {
    if (viewGateway_)
        viewGateway_->popupHide();
    state_->selection()->resetState();
}
