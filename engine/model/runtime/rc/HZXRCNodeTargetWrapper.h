#pragma once
// Owns the engine's node target of one control node (a queue of at most 300 addressed messages) and the
// node's action. Made when the node first receives an action; the queue is freed with the wrapper, after
// which senders still held by the engine write into nothing. Senders are handed out on the main thread;
// the queue is drained on the render queue, once per frame, while the tree does not change.

#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/rc/HZXRCMessageSenderWrapper.h"
#include "engine/remote/hzx_rc.h"

#include <cstddef>
#include <memory>

class HZXRCNodeTargetWrapper {
public:
    // The most messages one drain delivers; what is left waits for the next frame.
    static constexpr std::size_t kMaxMessagesPerDrain = 300;

    explicit HZXRCNodeTargetWrapper(std::shared_ptr<HZXRCAction> action = nullptr);
    ~HZXRCNodeTargetWrapper();
    HZXRCNodeTargetWrapper(const HZXRCNodeTargetWrapper&) = delete;
    HZXRCNodeTargetWrapper& operator=(const HZXRCNodeTargetWrapper&) = delete;

    const std::shared_ptr<HZXRCAction>& action() const { return action_; }
    void setAction(std::shared_ptr<HZXRCAction> action) { action_ = std::move(action); }

    // A new sender feeding this node target's queue, or none without a handle.
    std::unique_ptr<HZXRCMessageSenderWrapper> getSender() const;

    // Delivers the waiting messages to the action, oldest first, at most kMaxMessagesPerDrain; nothing
    // without an action. Returns how many were delivered.
    std::size_t checkForMessages();

    // Hands the waiting messages to `deliver`, oldest first, at most kMaxMessagesPerDrain; allocates nothing.
    template <class Deliver> std::size_t drainInto(Deliver&& deliver) {
        if (!inner_) {
            return 0;
        }
        std::size_t delivered = 0;
        while (delivered < kMaxMessagesPerDrain) {
            const HZXRCNodeTargetMessage next = hzx_rc_node_target_next_message(inner_);
            if (!next.has_message) {
                break;
            }
            deliver(next.message);
            ++delivered;
        }
        return delivered;
    }

private:
    HZXRCNodeTarget* inner_ = nullptr;
    std::shared_ptr<HZXRCAction> action_;
};
