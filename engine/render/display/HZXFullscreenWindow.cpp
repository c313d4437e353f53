/*
 * Turns the shared output view into a frameless window on top and filters its events before the
 * view handles them. Presses and Escape reach the delegate; presses and key presses stop here, and
 * other events go on to the view.
 */
#include "engine/render/display/HZXFullscreenWindow.h"

#include "engine/render/display/HZXFullscreenOutputView.h"

#include <QKeyEvent>

HZXFullscreenWindow::HZXFullscreenWindow(const QRect& contentRect, HZXFullscreenWindowDelegate* delegate,
                                         std::shared_ptr<HZXFullscreenOutputView> view)
    : delegate_(delegate), view_(std::move(view)) {
    view_->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view_->setGeometry(contentRect);
    view_->installEventFilter(this);
    view_->show();
    view_->raise();
    view_->requestActivate();
}

HZXFullscreenWindow::~HZXFullscreenWindow() {
    if (view_) {
        // The view is shared and may outlive this object.
        view_->removeEventFilter(this);
    }
}

void HZXFullscreenWindow::hide() {
    view_->hide();
}

void HZXFullscreenWindow::orderOut() {
    view_->hide();
    // Unlike hide(), this releases the native window and its surface, so drawing must have ended.
    view_->destroy();
}

bool HZXFullscreenWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_.get()) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (delegate_) delegate_->mouseDownFromWindow(event, this);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && delegate_) {
            delegate_->didPressEscapeFromWindow(this);
        }
        return true;
    }
    return false;
}
