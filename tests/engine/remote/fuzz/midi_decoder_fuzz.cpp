// Feeds arbitrary bytes to the MIDI decoder, split into packets, and checks that every decoded
// message stays within its field ranges. The first byte chooses the packet size.
#include "engine/remote/MidiInputParser.h"

#include <cstdlib>
#include <span>

using hzx::rc::MessageData;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkMessage(const MessageData& message) {
  check(message.channel <= 15);
  switch (message.kind) {
    case MessageData::Kind::Clock:
      check(message.channel == 0 && message.data1 == 0 && message.value == 0);
      break;
    case MessageData::Kind::ControlChange:
    case MessageData::Kind::NoteOff:
      check(message.data1 <= 127 && message.value <= 127);
      break;
    case MessageData::Kind::NoteOn:
      check(message.data1 <= 127 && message.value >= 1 && message.value <= 127);
      break;
    case MessageData::Kind::PitchBend:
      check(message.value <= 16383);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t packet = 1 + data[0] % 64;
  std::size_t delivered = 0;
  auto handler = std::make_shared<const hzx::rc::MidiMessageHandler>([&](std::int32_t id, const MessageData& message) {
    check(id == 3);
    checkMessage(message);
    ++delivered;
  });
  hzx::rc::MidiInputParser parser(3, handler);
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  while (!bytes.empty()) {
    const std::size_t take = std::min(packet, bytes.size());
    parser.read(bytes.first(take));
    bytes = bytes.subspan(take);
  }
  // At most one message per clock byte or per pair of data bytes.
  check(delivered <= size);
  return 0;
}
