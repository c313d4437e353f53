/*
 * Builds the panel, its content and its navigation together on the first show, and keeps them for
 * later shows. Until then hiding, retitling and page calls do nothing. The widgets are held by
 * guarded pointers because the parent window may destroy the panel first; a later show then builds
 * a new one.
 */
#include "remote_ui/rc/QRVNRCPopupViewGatewayCocoa.h"

#include "remote_ui/rc/QRVNRCPopupPlacement.h"

#include <QScreen>
#include <QVBoxLayout>

// The weak pointer is copied into uiController_ before being moved into popupController_. Members
// initialise in declaration order, so uiController_ must stay declared first.
QRVNRCPopupViewGatewayCocoa::QRVNRCPopupViewGatewayCocoa(std::weak_ptr<QRVNRCUIController> controller,
                                                         std::shared_ptr<QRVNRCTheme> theme,
                                                         QRVNRCPopupViewModelQuery viewModelQuery)
    : theme_(std::move(theme)),
      uiController_(controller),
      popupController_(std::make_unique<QRVNRCPopupController>(std::move(controller))),
      viewModelQuery_(std::move(viewModelQuery)) {}

// The navigation leaves the content view alone because it still has a parent; deleting the panel
// then frees it. The panel must go before popupController_, to which it holds raw pointers.
QRVNRCPopupViewGatewayCocoa::~QRVNRCPopupViewGatewayCocoa() {
    nav_.reset();   // its pages first, while the panel still holds the content view
    delete popup_.data();
}

void QRVNRCPopupViewGatewayCocoa::createPopup() {
    popup_ = new QRVNRCPopupPanel(parentWindow_);
    popup_->setWindowDelegate(popupController_.get());
    popup_->setKeyDelegate(popupController_.get());
    popup_->setWindowTitle(QStringLiteral("Remote Control"));
    popup_->setFixedSize(kWidth, kHeight);
    // Remains the position when positionPopup() finds no parent window or screen.
    popup_->move(0, 0);

    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    popupView_ = new QRVNRCPopupView(theme_, popup_);
    layout->addWidget(popupView_);

    nav_ = std::make_unique<QRVNRCNavigation>();
    popupView_->addNavView(nav_->view());
}

void QRVNRCPopupViewGatewayCocoa::positionPopup() {
    if (!popup_ || !parentWindow_)
        return;
    QScreen* screen = parentWindow_->screen();
    if (!screen)
        return;
    const QRectF frame = QRVNRCPopupFrameBesideWindow(parentWindow_->frameGeometry(), popup_->size(), screen->geometry());
    popup_->move(frame.topLeft().toPoint());
}

void QRVNRCPopupViewGatewayCocoa::popupShow() {
    if (!popup_) {
        createPopup();
        // Placed only on creation, so a later show keeps the spot the user chose.
        positionPopup();
    }
    popupBringToFront();
}

void QRVNRCPopupViewGatewayCocoa::popupHide() {
    if (popup_)
        popup_->hide();
}

void QRVNRCPopupViewGatewayCocoa::popupBringToFront() {
    if (!popup_)
        return;
    // Also brings back a panel that was hidden or closed; raising alone would not make it visible.
    popup_->show();
    popup_->raise();
    popup_->activateWindow();
}

void QRVNRCPopupViewGatewayCocoa::popupRefreshTitle() {
    if (!popupView_ || !viewModelQuery_)
        return;
    // A model without a title leaves the current text in place.
    if (const auto title = viewModelQuery_().title)
        popupView_->setTitle(*title);
}

// Before the first show the page is not taken, so it stays with the caller.
void QRVNRCPopupViewGatewayCocoa::navigateTo(QWidget* view) {
    if (nav_)
        nav_->navigateTo(view);
}

void QRVNRCPopupViewGatewayCocoa::navigateBack() {
    if (nav_)
        nav_->navigateBack();
}

void QRVNRCPopupViewGatewayCocoa::resetNavigation() {
    if (nav_)
        nav_->resetStack();
}
