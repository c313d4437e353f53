/*
 * A top-level view that turns key events into notifications with itself as the sender. Modifier
 * keys are announced as flag changes on press and release, other keys only when pressed. An
 * observer gets the event back with eventOf() and can work out the resulting modifiers with
 * modifiersAfter().
 */
#include "foundation/views/QRVNWindow.h"

#include "foundation/extensions/QRVNNotificationCenter.h"

namespace {
Qt::KeyboardModifier modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Qt::MetaModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}
} // namespace

QRVNWindow::QRVNWindow(QWidget* parent) : QRVNSetupView(parent) { setWindowFlag(Qt::Window); }

Qt::KeyboardModifiers QRVNWindow::modifiersAfter(const QKeyEvent& event) {
    Qt::KeyboardModifiers flags = event.modifiers();
    const Qt::KeyboardModifier own = modifierOfKey(event.key());
    // The key's own bit is forced, not taken from the event: releasing Shift while Control is held
    // leaves Control alone.
    if (own != Qt::NoModifier)
        flags.setFlag(own, event.type() == QEvent::KeyPress);
    return flags;
}

QRVNKeyEventPointer QRVNWindow::eventOf(const QVariantMap& userInfo) {
    return userInfo.value(QStringLiteral("event")).value<QRVNKeyEventPointer>();
}

void QRVNWindow::postEvent(const char* name, const QKeyEvent* event) {
    // Qt's event lasts only for the handler call, so the notification carries a copy.
    QRVNKeyEventPointer copy(static_cast<QKeyEvent*>(event->clone()));
    QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(name), this,
                                                 {{QStringLiteral("event"), QVariant::fromValue(copy)}});
}

void QRVNWindow::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // A held modifier repeats without changing the flags, so its repeats are dropped; other keys
    // post each repeat as a press.
    if (modifierOfKey(event->key()) != Qt::NoModifier && !event->isAutoRepeat())
        postEvent(QRVNEventFlagsChanged, event);
    else if (modifierOfKey(event->key()) == Qt::NoModifier)
        postEvent(QRVNEventKeyPressed, event);
}

void QRVNWindow::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (modifierOfKey(event->key()) != Qt::NoModifier && !event->isAutoRepeat())
        postEvent(QRVNEventFlagsChanged, event);
}
