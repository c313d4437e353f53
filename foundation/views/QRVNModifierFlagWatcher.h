#pragma once
// Watches the modifier notifications of every QRVNWindow and tells its delegate when the Command key
// (Ctrl, see QRVNEventExtensions) goes down or up. Shift, Control and Alt are not watched; their states
// are plain properties the watcher never changes. Observes from creation to destruction. GUI thread.

#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/views/QRVNWeakDelegate.h"

class QKeyEvent;

class QRVNModifierFlagWatcherDelegate {
public:
    virtual ~QRVNModifierFlagWatcherDelegate() = default;
    virtual void commandKeyPressed(const QKeyEvent& event) { (void)event; }
    virtual void commandKeyReleased(const QKeyEvent& event) { (void)event; }
};

class QRVNModifierFlagWatcher {
public:
    QRVNModifierFlagWatcher();
    QRVNModifierFlagWatcher(const QRVNModifierFlagWatcher&) = delete;
    QRVNModifierFlagWatcher& operator=(const QRVNModifierFlagWatcher&) = delete;

    void setDelegate(QRVNModifierFlagWatcherDelegate* delegate) { delegate_ = delegate; }
    QRVNModifierFlagWatcherDelegate* delegate() const { return delegate_.get(); }

    // The Command state last reported to the delegate.
    bool commandState() const { return commandState_; }
    bool shiftState = false;
    bool controlState = false;
    bool altState = false;

    void flagsChangedGlobally(const QRVNNotification& notification);

private:
    QRVNWeakDelegate<QRVNModifierFlagWatcherDelegate> delegate_;
    bool commandState_ = false;
    QRVNNotificationObservation observation_;
};
