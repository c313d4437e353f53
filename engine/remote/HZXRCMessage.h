// A remote-control value as it crosses the flat interface: kind 0 Gate (bool), kind 1 Number
// (double). Plain C record, passed by value on any thread.
#ifndef HZX_RC_MESSAGE_H
#define HZX_RC_MESSAGE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The value of a message: `gate` for kind 0, `number` for kind 1. Aligned to 8 bytes.
typedef union HZXRCMessageValue {
  bool gate;
  double number;
} HZXRCMessageValue;

//   kind   0 Gate, 1 Number (also the capabilities byte of an address)
//   value  the field named by kind
typedef struct HZXRCMessage {
  uint8_t kind;
  HZXRCMessageValue value;
} HZXRCMessage;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstdint>

namespace hzx::rc {

// The message kind, which is also the capabilities an address accepts.
enum class MessageKind : std::uint8_t { Gate = 0, Number = 1 };

// "Gate" or "Number", as log lines show a kind.
const char* messageKindName(MessageKind kind);
const char* messageKindName(std::uint8_t kind);

inline HZXRCMessage gateMessage(bool on) {
  HZXRCMessage message{};
  message.kind = static_cast<std::uint8_t>(MessageKind::Gate);
  message.value.gate = on;
  return message;
}

inline HZXRCMessage numberMessage(double value) {
  HZXRCMessage message{};
  message.kind = static_cast<std::uint8_t>(MessageKind::Number);
  message.value.number = value;
  return message;
}

inline bool isGate(const HZXRCMessage& message) { return message.kind == 0; }
inline bool isNumber(const HZXRCMessage& message) { return message.kind == 1; }

// A message and the address it is meant for. What protocols produce and node targets carry.
struct AddressedMessage {
  HZXRCMessage message;
  std::uint16_t address;
};

}  // namespace hzx::rc
#endif

#endif
