#pragma once
// The popup gateway the state objects and protocol user interfaces are given: the panel's operations and
// its page navigation, passed to the popup gateway it owns. GUI thread.

#include "remote_ui/rc/QRVNRCPopupViewGatewayCocoa.h"
#include "remote_ui/rc/QRVNRCViewGateway.h"

class QRVNRCViewGatewayCocoa : public QRVNRCViewGateway {
public:
    QRVNRCViewGatewayCocoa(std::weak_ptr<QRVNRCUIController> controller, std::shared_ptr<QRVNRCTheme> theme,
                           QRVNRCPopupViewModelQuery query)
        : theme_(theme), popup_(std::make_unique<QRVNRCPopupViewGatewayCocoa>(std::move(controller), theme, std::move(query))) {}

    void popupShow() override { popup_->popupShow(); }
    void popupHide() override { popup_->popupHide(); }
    void popupBringToFront() override { popup_->popupBringToFront(); }
    void popupRefreshTitle() override { popup_->popupRefreshTitle(); }
    void navigateTo(QWidget* view) override { popup_->navigateTo(view); }
    void navigateBack() override { popup_->navigateBack(); }
    void resetNavigationAndNavigateTo(QWidget* view) override {
        popup_->resetNavigation();
        popup_->navigateTo(view);
    }
    void setParentWindow(QWidget* window) { popup_->setParentWindow(window); }
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QRVNRCPopupViewGatewayCocoa* popup() const { return popup_.get(); }

private:
    std::shared_ptr<QRVNRCTheme> theme_;
    std::unique_ptr<QRVNRCPopupViewGatewayCocoa> popup_;
};
