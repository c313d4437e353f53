#pragma once
// The receiving end of the parameter core's presenter channel: hands the core a table of two plain
// callbacks with itself as user data, and forwards each message by value to its concrete receiver (the
// bridge HZXCore). The receiver must outlive every callback the core can make: the bridge owns it and
// frees the core context first.

#include "engine/core/hzx_core.h"
#include "engine/model/runtime/core/HZXCorePresenters.h"

class HZXCorePresenterReceiver {
public:
    // The concrete receiver is not owned (it owns this receiver).
    explicit HZXCorePresenterReceiver(HZXCorePresenterService* concreteReceiver);
    ~HZXCorePresenterReceiver();

    HZXCorePresenterReceiver(const HZXCorePresenterReceiver&) = delete;
    HZXCorePresenterReceiver& operator=(const HZXCorePresenterReceiver&) = delete;

    // The callback table: present-update, register-undo, then this receiver as user data.
    CorePresenterSender receiverInfo();

    // Connects a core presenter sender table with receiverInfo; the caller stores it with setSender
    // when it wants it disconnected later.
    void connectToSender(CorePresenterSender* sender);
    void setSender(CorePresenterSender* sender) { sender_ = sender; }
    CorePresenterSender* sender() const { return sender_; }
    // Clears the stored sender table, if any, and forgets it. Also run when the receiver goes.
    void disconnectFromSender();

    HZXCorePresenterService* concreteReceiver() const { return concreteReceiver_; }

private:
    static void presentUpdate(void* userData, HZXUpdate update);
    static void registerUndo(void* userData, HZXUndoAction action);

    HZXCorePresenterService* concreteReceiver_;
    CorePresenterSender* sender_ = nullptr;
};
