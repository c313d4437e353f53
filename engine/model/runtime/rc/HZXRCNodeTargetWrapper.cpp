/*
 * Ties an engine node target to the wrapper's lifetime, makes senders for it and feeds its waiting
 * messages to the action through drainInto().
 */
#include "engine/model/runtime/rc/HZXRCNodeTargetWrapper.h"

HZXRCNodeTargetWrapper::HZXRCNodeTargetWrapper(std::shared_ptr<HZXRCAction> action) : action_(std::move(action)) {
    hzx_rc_node_target_create(&inner_);
}

HZXRCNodeTargetWrapper::~HZXRCNodeTargetWrapper() { hzx_rc_node_target_free(inner_); }

std::unique_ptr<HZXRCMessageSenderWrapper> HZXRCNodeTargetWrapper::getSender() const {
    if (!inner_) {
        return nullptr;
    }
    HZXRCMessageSender* sender = nullptr;
    hzx_rc_node_target_get_message_sender(inner_, &sender);
    return std::make_unique<HZXRCMessageSenderWrapper>(HZXRCMessageSenderHandle(sender));
}

std::size_t HZXRCNodeTargetWrapper::checkForMessages() {
    // Checked before draining, so that without an action the messages stay queued instead of being
    // taken out and lost.
    if (!action_) {
        return 0;
    }
    HZXRCAction& action = *action_;
    return drainInto([&action](HZXRCMessage message) { action.handleMessage(message); });
}
