/*
 * Routes the panel's input: Delete goes to the key delegate, key presses go on to the next
 * responder, a left press on the background starts a window move, and a close request passes
 * through the window delegate.
 */
#include "remote_ui/rc/QRVNRCPopupPanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

QRVNRCPopupPanel::QRVNRCPopupPanel(QWidget* parentWindow)
    : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint), nextResponder_(parentWindow) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the panel, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
}

void QRVNRCPopupPanel::keyPressEvent(QKeyEvent* event) {
    const bool isDelete = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (isDelete && keyDelegate_)
        keyDelegate_->didPressDelete();
    event->accept();
    if (!nextResponder_)
        return;
    // sendEvent delivers at once and takes no ownership, so a local copy is enough.
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                        event->nativeModifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(nextResponder_, &forwarded);
}

void QRVNRCPopupPanel::closeEvent(QCloseEvent* event) {
    if (windowDelegate_ && !windowDelegate_->windowShouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (windowDelegate_)
        windowDelegate_->windowWillClose();
}

// The press falls through to QWidget when there is no native window yet or the platform cannot
// start the move.
void QRVNRCPopupPanel::mousePressEvent(QMouseEvent* event) {
    // Dragging the panel's background moves it (pages and the navigation view keep their presses).
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
