/*
 * Turns Qt's close, move, resize and state events into calls of the controller's hooks. A close is
 * asked about unless closeWithoutAsking() came first, and once accepted it is final. Hooks left
 * unset are skipped.
 */
#include "app/shell/VexelSynthWindow.h"

#include <QCloseEvent>

VexelSynthWindow::VexelSynthWindow(QWidget* parent) : HZXWindow(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Vexel"));
}

void VexelSynthWindow::setup() {
    HZXWindow::setup();
    // Opaque: without a compositing window manager a see-through window shows garbage in the content's
    // rounded corners, so the window keeps its own background behind them.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
}

void VexelSynthWindow::closeWithoutAsking() {
    asked_ = true;
    close();
}

void VexelSynthWindow::closeEvent(QCloseEvent* event) {
    // A repeated close, even one made inside willClose, is accepted without running the hooks
    // again.
    if (closed_) {
        event->accept();
        return;
    }
    const bool mayClose = asked_ || !hooks_.shouldClose || hooks_.shouldClose();
    // Permission lasts for one close only, so a later one asks again.
    asked_ = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    closed_ = true;
    if (hooks_.willClose) hooks_.willClose();
    event->accept();
}

void VexelSynthWindow::moveEvent(QMoveEvent* event) {
    HZXWindow::moveEvent(event);
    // Moves made before the window is shown, such as restoring its position, are not reported.
    if (isVisible() && hooks_.frameChanged) hooks_.frameChanged();
}

void VexelSynthWindow::resizeEvent(QResizeEvent* event) {
    HZXWindow::resizeEvent(event);
    if (isVisible() && hooks_.frameChanged) hooks_.frameChanged();
}

void VexelSynthWindow::changeEvent(QEvent* event) {
    HZXWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && hooks_.willMiniaturize)
        hooks_.willMiniaturize();
}
