#pragma once
// Owns one message sender of the remote-control engine: a sending end of one node target's queue. The
// handle is freed when the wrapper goes. Clones feed the same queue. Any thread, one at a time.

#include "engine/remote/hzx_rc.h"

#include <memory>

// A raw sender handle owned until it is handed to the engine (release()) or freed.
struct HZXRCMessageSenderFree {
    void operator()(HZXRCMessageSender* sender) const { hzx_rc_message_sender_free(sender); }
};
using HZXRCMessageSenderHandle = std::unique_ptr<HZXRCMessageSender, HZXRCMessageSenderFree>;

class HZXRCMessageSenderWrapper {
public:
    // Takes the handle over (none gives a wrapper without a handle).
    explicit HZXRCMessageSenderWrapper(HZXRCMessageSenderHandle inner) : inner_(std::move(inner)) {}
    HZXRCMessageSenderWrapper(const HZXRCMessageSenderWrapper&) = delete;
    HZXRCMessageSenderWrapper& operator=(const HZXRCMessageSenderWrapper&) = delete;

    bool hasInner() const { return inner_ != nullptr; }
    // A new handle to the same queue, or none without a handle.
    HZXRCMessageSenderHandle innerCloned() const;
    // A new wrapper over innerCloned(), or none.
    std::unique_ptr<HZXRCMessageSenderWrapper> cloned() const;

private:
    HZXRCMessageSenderHandle inner_;
};
