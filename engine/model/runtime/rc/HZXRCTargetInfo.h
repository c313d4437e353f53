#pragma once
// One target of a collection as the registration walk reports it: an action node's display name, path,
// the capabilities of its action (0 number, 1 gate) and a sender feeding its node target. Plain record,
// made fresh by each walk on the main thread.

#include "engine/model/runtime/rc/HZXRCMessageSenderWrapper.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct HZXRCTargetInfo {
    std::uint8_t capabilities = 0;
    std::optional<QString> displayName;
    QString path;
    std::shared_ptr<const HZXRCMessageSenderWrapper> sender;
};
