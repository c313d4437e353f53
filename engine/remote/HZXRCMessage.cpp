/*
 * Gives the text logged for a kind; a byte other than 0 reads as Number.
 */
#include "engine/remote/HZXRCMessage.h"

namespace hzx::rc {

const char* messageKindName(MessageKind kind) { return kind == MessageKind::Gate ? "Gate" : "Number"; }
const char* messageKindName(std::uint8_t kind) { return messageKindName(static_cast<MessageKind>(kind)); }

}  // namespace hzx::rc
