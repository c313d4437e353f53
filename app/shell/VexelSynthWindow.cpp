#include "app/shell/VexelSynthWindow.h"

#include <QCloseEvent>

VexelSynthWindow::VexelSynthWindow(QWidget* parent) : QRVNWindow(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setWindowTitle(QStringLiteral("Vexel"));
}

void VexelSynthWindow::closeWithoutAsking() {
    asked_ = true;
    close();
}

void VexelSynthWindow::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    const bool mayClose = asked_ || !hooks_.shouldClose || hooks_.shouldClose();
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
    QRVNWindow::moveEvent(event);
    if (isVisible() && hooks_.frameChanged) hooks_.frameChanged();
}

void VexelSynthWindow::resizeEvent(QResizeEvent* event) {
    QRVNWindow::resizeEvent(event);
    if (isVisible() && hooks_.frameChanged) hooks_.frameChanged();
}

void VexelSynthWindow::changeEvent(QEvent* event) {
    QRVNWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && hooks_.willMiniaturize)
        hooks_.willMiniaturize();
}
