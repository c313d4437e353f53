/*
 * Reduces modifier notifications to Command transitions by comparing each event's resulting state
 * with the last one reported. The observation is the last member, so it is created after, and
 * destroyed before, the state its callback uses.
 */
#include "foundation/views/QRVNModifierFlagWatcher.h"

#include "foundation/extensions/QRVNEventExtensions.h"
#include "foundation/views/QRVNWindow.h"

QRVNModifierFlagWatcher::QRVNModifierFlagWatcher()
    : observation_(QRVNNotificationCenter::defaultCenter().addObserver(
          QString::fromLatin1(QRVNEventFlagsChanged), nullptr,
          [this](const QRVNNotification& notification) { flagsChangedGlobally(notification); })) {}

void QRVNModifierFlagWatcher::flagsChangedGlobally(const QRVNNotification& notification) {
    const QRVNKeyEventPointer event = QRVNWindow::eventOf(notification.userInfo);
    QRVNModifierFlagWatcherDelegate* delegate = delegate_.get();
    if (!delegate || !event)
        return;
    const bool command = QRVNEventExtensions::isCommandPressed(QRVNWindow::modifiersAfter(*event));
    if (command == commandState_)
        return;
    // Stored before the call, so a delegate reading commandState() sees the new value.
    commandState_ = command;
    if (command)
        delegate->commandKeyPressed(*event);
    else
        delegate->commandKeyReleased(*event);
}
