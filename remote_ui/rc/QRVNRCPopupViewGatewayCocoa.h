#pragma once
// Drives the "Remote Control" panel: made on the first show (400 by 300 points, beside the synth window,
// then wherever the user moves it), ordered out on hide, brought to the front, retitled from the view-model
// query; pages are pushed through its navigation once the panel exists. GUI thread.

#include "remote_ui/rc/QRVNRCNavigation.h"
#include "remote_ui/rc/QRVNRCPopupController.h"
#include "remote_ui/rc/QRVNRCPopupPanel.h"
#include "remote_ui/rc/QRVNRCPopupView.h"
#include "remote_ui/rc/QRVNRCPopupViewGateway.h"
#include "remote_ui/rc/QRVNRCPopupViewModel.h"
#include "remote_ui/rc/QRVNRCTheme.h"

#include <QPointer>

#include <memory>

class QRVNRCPopupViewGatewayCocoa : public QRVNRCPopupViewGateway {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    QRVNRCPopupViewGatewayCocoa(std::weak_ptr<QRVNRCUIController> controller, std::shared_ptr<QRVNRCTheme> theme,
                                QRVNRCPopupViewModelQuery viewModelQuery);
    ~QRVNRCPopupViewGatewayCocoa() override;
    QRVNRCPopupViewGatewayCocoa(const QRVNRCPopupViewGatewayCocoa&) = delete;
    QRVNRCPopupViewGatewayCocoa& operator=(const QRVNRCPopupViewGatewayCocoa&) = delete;

    void setParentWindow(QWidget* window) { parentWindow_ = window; }
    void popupShow() override;
    void popupHide() override;
    void popupBringToFront() override;
    void popupRefreshTitle() override;
    void navigateTo(QWidget* view);
    void navigateBack();
    void resetNavigation();
    void createPopup();
    void positionPopup();

    QRVNRCPopupPanel* popup() const { return popup_; }
    QRVNRCPopupView* popupView() const { return popupView_; }
    QRVNRCNavigation* nav() const { return nav_.get(); }
    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }

private:
    std::shared_ptr<QRVNRCTheme> theme_;
    QPointer<QWidget> parentWindow_;
    std::weak_ptr<QRVNRCUIController> uiController_;
    std::unique_ptr<QRVNRCPopupController> popupController_;
    QRVNRCPopupViewModelQuery viewModelQuery_;
    QPointer<QRVNRCPopupPanel> popup_;
    QPointer<QRVNRCPopupView> popupView_;
    std::unique_ptr<QRVNRCNavigation> nav_;
};
