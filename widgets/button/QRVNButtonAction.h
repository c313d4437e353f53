#pragma once
// Target and action of the buttons. An action is the name of an invokable method (a slot or Q_INVOKABLE)
// taking the sender as its one QObject* argument, e.g. "panelChosen" for `void panelChosen(QObject*)`.
// send() calls it on the target or, with no target, on the first object that has it along the chain
// focus widget -> its parents -> the sender's window -> the application (the responder chain).
// call() calls it on the given target only. GUI thread.

#include <QByteArray>

class QObject;

class QRVNButtonAction {
public:
    // Answers whether some object performed the action.
    static bool send(const QByteArray& action, QObject* target, QObject* sender);
    // Answers whether the target has the action and performed it.
    static bool call(const QByteArray& action, QObject* target, QObject* sender);
    static bool responds(const QObject* object, const QByteArray& action);
};
