/*
 * Feeds raw MIDI bytes to MidiInputParser and compares the messages that reach its handler. The
 * parser keeps its state between calls of read, so a packet may end in the middle of a message or
 * a SysEx block and the next one carries on. That state belongs to one parser, and the handler
 * learns from the source identifier which parser a message came from.
 */
#include "engine/remote/MidiInputParser.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace hzx::rc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// All packets go through one parser, in order, so that state left by one packet acts on the next.
// The handler fills the local vector by reference; the vector is declared first and therefore
// outlives both handler and parser.
std::vector<MessageData> decode(std::initializer_list<Bytes> packets) {
  std::vector<MessageData> messages;
  auto handler = std::make_shared<const MidiMessageHandler>(
      [&](std::int32_t sourceId, const MessageData& message) {
        EXPECT_EQ(sourceId, 77);
        messages.push_back(message);
      });
  MidiInputParser parser(77, handler);
  for (const Bytes& packet : packets) parser.read(packet);
  return messages;
}

using M = MessageData;

TEST(MidiInputParser, decodesTheByteSequencesOfTheMessageTable) {
  struct Case {
    const char* what;
    std::initializer_list<Bytes> packets;
    std::vector<MessageData> expected;
  };
  // A status byte has its top bit set and stays in force for later data bytes, so B0 07 64 08 20
  // gives two control changes. Pitch bend sends its low seven bits first: 00 40 is 0 + 64 * 128 =
  // 8192. Real-time bytes leave a half-read message intact, and of these just the clock is
  // delivered. System messages such as F0 and F2 end the running status, so data bytes after them
  // are dropped.
  const Case cases[] = {
      {"running status continues a control change", {{0xB0, 0x07, 0x64, 0x08, 0x20}},
       {M::controlChange(0, 7, 100), M::controlChange(0, 8, 32)}},
      {"note on with velocity 0 is a note off", {{0x91, 0x3C, 0x40, 0x3C, 0x00}},
       {M::noteOn(1, 60, 64), M::noteOff(1, 60, 0)}},
      {"note off keeps its velocity", {{0x85, 0x10, 0x33}}, {M::noteOff(5, 16, 51)}},
      {"pitch bend centre", {{0xE2, 0x00, 0x40}}, {M::pitchBend(2, 8192)}},
      {"pitch bend top", {{0xE2, 0x7F, 0x7F}}, {M::pitchBend(2, 16383)}},
      {"clock inside a message", {{0xB0, 0x07, 0xF8, 0x64}}, {M::clock(), M::controlChange(0, 7, 100)}},
      {"active sensing and other real-time bytes inside a message", {{0xB0, 0x07, 0xFE, 0xFA, 0xFF, 0x64}},
       {M::controlChange(0, 7, 100)}},
      {"program change is dropped", {{0xC0, 0x05, 0xB0, 0x01, 0x02}}, {M::controlChange(0, 1, 2)}},
      {"poly and channel pressure are dropped", {{0xA0, 0x01, 0x02, 0xD0, 0x03, 0x90, 0x40, 0x41}},
       {M::noteOn(0, 64, 65)}},
      {"data bytes before the first status byte", {{0x10, 0x20, 0x30, 0xB0, 0x01, 0x02}}, {M::controlChange(0, 1, 2)}},
      {"a truncated message is replaced by the next status", {{0xB3, 0x05, 0x94, 0x3C, 0x7F}}, {M::noteOn(4, 60, 127)}},
      {"a message split across packets", {{0xB0}, {0x07}, {0x64}}, {M::controlChange(0, 7, 100)}},
      {"SysEx skipped, also split across packets",
       {{0xF0, 0x7E, 0x00}, {0x06, 0x01, 0x02}, {0x03, 0xF7, 0xB0, 0x01, 0x02}},
       {M::controlChange(0, 1, 2)}},
      {"SysEx cancels running status until the next status byte", {{0xB0, 0x01, 0x02, 0xF0, 0x01, 0xF7, 0x03, 0x04}},
       {M::controlChange(0, 1, 2)}},
      {"song position and tune request are dropped", {{0xF2, 0x01, 0x02, 0xF6, 0x05, 0x06}}, {}},
      {"clock inside SysEx still counts", {{0xF0, 0x01, 0xF8, 0x02, 0xF7}}, {M::clock()}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.packets), c.expected) << c.what;
}

TEST(MidiInputParser, aSysExOfAnyLengthIsSkipped) {
  Bytes sysex{0xF0};
  // The resize counts the F0 already there, so 99,999 data bytes follow it. They must stay below
  // 0x80, or they would be read as status bytes.
  sysex.resize(100000, 0x55);
  sysex.push_back(0xF7);
  EXPECT_EQ(decode({sysex, {0x9F, 0x01, 0x02}}), (std::vector<MessageData>{M::noteOn(15, 1, 2)}));
}

TEST(MidiInputParser, runningStatusOverManyPacketsMakesEveryPair) {
  std::vector<Bytes> packets{{0xE0}};
  // The status byte comes once, in the first packet, and these packets hold data alone. The
  // counter is the low part of the value, so packet i gives 64 * 128 + i; it stays below 128 and
  // is thus a valid data byte.
  for (int i = 0; i < 50; ++i) packets.push_back({static_cast<std::uint8_t>(i), 0x40});
  std::vector<MessageData> messages;
  auto handler = std::make_shared<const MidiMessageHandler>([&](std::int32_t, const MessageData& m) { messages.push_back(m); });
  MidiInputParser parser(1, handler);
  for (const Bytes& packet : packets) parser.read(packet);
  ASSERT_EQ(messages.size(), 50u);
  EXPECT_EQ(messages[49], M::pitchBend(0, 8192 + 49));
}

TEST(MidiInputParser, eachParserKeepsItsOwnRunningStatus) {
  std::vector<std::pair<std::int32_t, MessageData>> messages;
  auto handler = std::make_shared<const MidiMessageHandler>(
      [&](std::int32_t id, const MessageData& m) { messages.emplace_back(id, m); });
  MidiInputParser first(1, handler);
  MidiInputParser second(2, handler);
  first.read(Bytes{0xB0, 0x01});
  second.read(Bytes{0x02, 0x03});  // a new source: no running status yet
  // Completes the control change that the first parser began before the second one read anything.
  // With shared state, the bytes 02 03 would have been taken into that message.
  first.read(Bytes{0x05});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 1);
  EXPECT_EQ(messages[0].second, M::controlChange(0, 1, 5));
}

}  // namespace
}  // namespace hzx::rc
