#pragma once
// Owns the engine's target registrar (a sending end of its registration queue) and registers message
// senders under control paths. The handle is freed with the wrapper. Main thread.

#include "engine/model/runtime/rc/HZXRCMessageSenderWrapper.h"
#include "engine/remote/hzx_rc.h"

#include <QString>

#include <memory>

struct HZXRCTargetRegistrarFree {
    void operator()(HZXRCTargetRegistrar* registrar) const { hzx_rc_target_registrar_free(registrar); }
};
using HZXRCTargetRegistrarHandle = std::unique_ptr<HZXRCTargetRegistrar, HZXRCTargetRegistrarFree>;

class HZXRCTargetRegistrarWrapper {
public:
    // Takes the handle over.
    explicit HZXRCTargetRegistrarWrapper(HZXRCTargetRegistrarHandle inner) : inner_(std::move(inner)) {}
    HZXRCTargetRegistrarWrapper(const HZXRCTargetRegistrarWrapper&) = delete;
    HZXRCTargetRegistrarWrapper& operator=(const HZXRCTargetRegistrarWrapper&) = delete;

    bool hasInner() const { return inner_ != nullptr; }

    // Gives the engine its own clone of the sender under the path; takes effect at the engine's next update.
    // Does nothing without a registrar handle, without a sender (or one without a handle), for a null path,
    // or for a path that is no proper UTF-8 text (an unpaired surrogate or a NUL inside). Returns whether
    // the sender was handed over.
    bool registerSender(const HZXRCMessageSenderWrapper* sender, const QString& path);

private:
    HZXRCTargetRegistrarHandle inner_;
};
