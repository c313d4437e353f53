/*
 * Calls an action by name on a QObject through Qt's meta-object system. Each name is first turned
 * into the signature of a method taking one QObject*, the sender; send then picks the receiver and
 * stops at the first that has the method.
 */
#include "widgets/button/QRVNButtonAction.h"

#include <QApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QWidget>

namespace {
// "play", "play:" and "play(int)" all become "play(QObject*)".
QByteArray signatureOf(const QByteArray& action) {
    QByteArray name = action;
    if (const qsizetype paren = name.indexOf('('); paren >= 0)
        name.truncate(paren);
    if (name.endsWith(':'))
        name.chop(1);
    return QMetaObject::normalizedSignature(name + "(QObject*)");
}
} // namespace

bool QRVNButtonAction::responds(const QObject* object, const QByteArray& action) {
    return object && !action.isEmpty() && object->metaObject()->indexOfMethod(signatureOf(action)) >= 0;
}

bool QRVNButtonAction::call(const QByteArray& action, QObject* target, QObject* sender) {
    if (!responds(target, action))
        return false;
    const QMetaMethod method = target->metaObject()->method(target->metaObject()->indexOfMethod(signatureOf(action)));
    // A direct call: the method has run by the time this returns.
    return method.invoke(target, Qt::DirectConnection, Q_ARG(QObject*, sender));
}

// A given target is the only one tried. Without one, the search climbs from the focus widget, or
// the sender if nothing has focus, then tries the sender's window and last the application.
bool QRVNButtonAction::send(const QByteArray& action, QObject* target, QObject* sender) {
    if (action.isEmpty())
        return false;
    if (target)
        return call(action, target, sender);
    QWidget* start = QApplication::focusWidget();
    if (!start)
        start = qobject_cast<QWidget*>(sender);
    for (QWidget* w = start; w; w = w->parentWidget())
        if (call(action, w, sender))
            return true;
    if (auto* senderWidget = qobject_cast<QWidget*>(sender))
        if (call(action, senderWidget->window(), sender))
            return true;
    return call(action, QCoreApplication::instance(), sender);
}
