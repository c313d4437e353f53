/*
 * Duplicates a sender through the engine's clone call and puts the raw result under an owning
 * handle at once.
 */
#include "engine/model/runtime/rc/HZXRCMessageSenderWrapper.h"

HZXRCMessageSenderHandle HZXRCMessageSenderWrapper::innerCloned() const {
    if (!inner_) {
        return nullptr;
    }
    // Starts as null so that a clone call that writes nothing gives an empty handle.
    HZXRCMessageSender* clone = nullptr;
    hzx_rc_message_sender_clone(inner_.get(), &clone);
    return HZXRCMessageSenderHandle(clone);
}

std::unique_ptr<HZXRCMessageSenderWrapper> HZXRCMessageSenderWrapper::cloned() const {
    HZXRCMessageSenderHandle clone = innerCloned();
    if (!clone) {
        return nullptr;
    }
    return std::make_unique<HZXRCMessageSenderWrapper>(std::move(clone));
}
