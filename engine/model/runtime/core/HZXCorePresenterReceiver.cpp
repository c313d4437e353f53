/*
 * Adapts the core's C callback table to a C++ object. The static callbacks cast the user data back
 * to the receiver and forward the message within the same call, with no queueing.
 */
#include "engine/model/runtime/core/HZXCorePresenterReceiver.h"

HZXCorePresenterReceiver::HZXCorePresenterReceiver(HZXCorePresenterService* concreteReceiver)
    : concreteReceiver_(concreteReceiver) {}

HZXCorePresenterReceiver::~HZXCorePresenterReceiver() {
    disconnectFromSender();
}

CorePresenterSender HZXCorePresenterReceiver::receiverInfo() {
    CorePresenterSender table{};
    table.present_update = &HZXCorePresenterReceiver::presentUpdate;
    table.register_undo = &HZXCorePresenterReceiver::registerUndo;
    // Comes back as the first argument of both callbacks, so this object must keep its address
    // while the table is connected.
    table.user_data = this;
    return table;
}

void HZXCorePresenterReceiver::connectToSender(CorePresenterSender* sender) {
    if (!sender) {
        return;
    }
    core_presenter_sender_connect(sender, receiverInfo());
}

void HZXCorePresenterReceiver::disconnectFromSender() {
    if (!sender_) {
        return;
    }
    core_presenter_sender_disconnect(sender_);
    // Forgetting the table makes a repeated call, such as the destructor's after an explicit
    // disconnect, return early.
    sender_ = nullptr;
}

void HZXCorePresenterReceiver::presentUpdate(void* userData, HZXUpdate update) {
    auto* receiver = static_cast<HZXCorePresenterReceiver*>(userData);
    if (receiver && receiver->concreteReceiver_) {
        receiver->concreteReceiver_->presentUpdate(update);
    }
}

void HZXCorePresenterReceiver::registerUndo(void* userData, HZXUndoAction action) {
    auto* receiver = static_cast<HZXCorePresenterReceiver*>(userData);
    if (receiver && receiver->concreteReceiver_) {
        receiver->concreteReceiver_->registerUndo(action);
    }
}
