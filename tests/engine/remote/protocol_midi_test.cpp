/*
 * Runs ProtocolMidi with a real storage and presenter and watches its three exits: the outputs of
 * update, the reports collected by the recorder, and the mappings handed to the save callback.
 * Tests post configuration events and MIDI messages into two mailboxes, and these take effect when
 * update runs; configuration posted before an update already applies to the messages of that
 * update. Time stands still unless a test moves it. The recorder hands over what has gathered
 * since it was last emptied, so tests empty it before the step they want to look at.
 */
#include "engine/core/Mailbox.h"
#include "engine/remote/MidiPresenterQuilletShared.h"
#include "engine/remote/ProtocolMidi.h"
#include "engine/remote/SimpleStorage.h"
#include "engine/remote/VexelAddressSpace.h"
#include "tests/engine/remote/Recorder.h"

#include <gtest/gtest.h>

namespace hzx::rc {
namespace {

using namespace std::chrono_literals;
using qrvn_message::Mailbox;
using testing::LogWatch;
using testing::Recorder;

// Capability values that go with an address: the tests expect number outputs for kNumber and gate
// outputs for kGate.
constexpr std::uint8_t kNumber = 1;
constexpr std::uint8_t kGate = 0;

class ProtocolMidiTest : public ::testing::Test {
 protected:
  ProtocolMidiTest() : space(changes) {
    // Each mailbox comes as a pair of receiver and sender. The fixture keeps the senders, and the
    // receivers move into the protocol's parts below.
    auto config = Mailbox<ConfigEvent>::unbounded();
    auto messages = Mailbox<MessageData>::bounded(100);
    configSender.emplace(config.second);
    midiSender.emplace(messages.second);
    sender->info = recorder.midiInfo();
    ProtocolMidi::Parts parts;
    parts.storage = std::make_unique<SimpleStorage>();
    parts.presenter = std::make_unique<MidiPresenterQuilletShared>(sender);
    parts.config_events = std::make_unique<Mailbox<ConfigEvent>>(std::move(config.first));
    parts.midi_messages = std::make_unique<Mailbox<MessageData>>(std::move(messages.first));
    parts.save = [this](std::vector<PathMapping> mappings) {
      ++saves;
      saved = std::move(mappings);
    };
    // The protocol reads its time from the fixture, so tests step over the learn debounce without
    // waiting.
    parts.clock = [this] { return now; };
    protocol.emplace(std::move(parts));
    // Tells the protocol which paths and addresses exist. Without this call, a mapping for a
    // built-in address would be refused as unknown.
    protocol->handle_address_space_changes(changes);
  }

  // Starts with an empty list, so the result holds what this one update produced.
  std::vector<AddressedMessage> update() {
    std::vector<AddressedMessage> outputs;
    protocol->update(space, outputs);
    return outputs;
  }
  void post(ConfigEvent event) { configSender->send_unchecked(std::move(event)); }
  void midi(MessageData message) { midiSender->send_unchecked(message); }

  // Must stay above space: members are initialised in the order of their declaration, and the
  // constructor of space takes this list.
  std::vector<AddressSpaceChange> changes;
  VexelAddressSpace space;
  Recorder recorder;
  std::shared_ptr<MidiPresenterSender> sender = std::make_shared<MidiPresenterSender>();
  std::optional<qrvn_message::MailboxSender<ConfigEvent>> configSender;
  std::optional<qrvn_message::MailboxSender<MessageData>> midiSender;
  std::chrono::steady_clock::time_point now{};
  int saves = 0;
  std::vector<PathMapping> saved;
  // Declared last and so destroyed first, while the members that its save and clock callbacks
  // reach through this still exist.
  std::optional<ProtocolMidi> protocol;
};

const char* kLearnedExample =
    R"(added {"mappings":[{"address":12,"input_handler":{"ControlChange":{"channel":0,"controller":7}},)"
    R"("mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})";

TEST_F(ProtocolMidiTest, learnCreatesTheMappingForTheSelectedAddressAndMovesNothing) {
  post(config::Learn{true});
  protocol->set_selection(12, kNumber);
  midi(MessageData::controlChange(0, 7, 99));
  // A message used for learning creates a mapping and is not played, even though it would match
  // the mapping it has just created.
  EXPECT_TRUE(update().empty());
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{"learn on", kLearnedExample}));
}

TEST_F(ProtocolMidiTest, learnDebounceComparesTheTimesUpdatesHandleMessages) {
  post(config::Learn{true});
  protocol->set_selection(12, kNumber);
  // Both messages see the same clock value, so the second one, controller 8, falls within the
  // debounce of the first and is dropped.
  midi(MessageData::controlChange(0, 7, 1));
  midi(MessageData::controlChange(0, 8, 1));  // same update: within the debounce
  update();
  recorder.takeMidi();
  now += 100ms;
  midi(MessageData::controlChange(0, 9, 1));
  update();
  EXPECT_TRUE(recorder.takeMidi().empty());
  // Now 400 ms after the message that was learned and 300 ms after the one dropped at 100 ms,
  // which is past the debounce.
  now += 300ms;
  midi(MessageData::controlChange(0, 10, 1));
  update();
  auto reported = recorder.takeMidi();
  ASSERT_EQ(reported.size(), 2u);
  // The selected address still has mapping 0, so learning replaces it under identifier 1, and the
  // addition is reported before the removal.
  EXPECT_NE(reported[0].find(R"("mapping_id":1)"), std::string::npos) << reported[0];
  EXPECT_NE(reported[0].find(R"("controller":10)"), std::string::npos) << reported[0];
  EXPECT_EQ(reported[1], R"(removed {"mapping_ids":[0]})");
  EXPECT_EQ(protocol->storage().all_mappings().size(), 1u);
}

TEST_F(ProtocolMidiTest, learnWithoutSelectionDropsTheMessages) {
  post(config::Learn{true});
  update();
  recorder.takeMidi();
  midi(MessageData::controlChange(0, 7, 99));
  EXPECT_TRUE(update().empty());
  EXPECT_TRUE(recorder.takeMidi().empty());
  EXPECT_TRUE(protocol->storage().all_mappings().empty());
}

TEST_F(ProtocolMidiTest, learnOnAGateAddressMakesGateOutputs) {
  post(config::Learn{true});
  protocol->set_selection(84, kGate);
  // A clock message cannot be learned and does not start the debounce either, or the note right
  // behind it would be lost.
  midi(MessageData::clock());
  midi(MessageData::noteOn(2, 40, 100));
  update();
  auto all = protocol->storage().all_mappings();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].second, (MappingAddressed{Output::gate(InputHandler::noteToGate(2, 40)), 84}));

  now += 1s;
  midi(MessageData::controlChange(0, 3, 1));
  recorder.takeMidi();
  update();
  auto reported = recorder.takeMidi();
  ASSERT_FALSE(reported.empty());
  EXPECT_NE(reported[0].find(R"("transforms":[{"tag":"NumberToGateThreshold","threshold":0.5}])"), std::string::npos);
}

TEST_F(ProtocolMidiTest, enablingLearnTwiceReportsTwice) {
  // The second event changes nothing but is reported all the same, so the reports match the events
  // one for one.
  post(config::Learn{true});
  post(config::Learn{true});
  post(config::Learn{false});
  update();
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{"learn on", "learn on", "learn off"}));
  EXPECT_FALSE(protocol->learning());
}

TEST_F(ProtocolMidiTest, defaultMappingFollowsInputKindAndCapabilities) {
  struct Case {
    InputHandler::Kind input;
    std::uint16_t address;
    Output expected;
  };
  // Address 0 takes numbers and address 1 gates, so the address decides the output form while the
  // requested kind decides the input. The defaults are channel 0, controller 0 and note 60.
  const Case cases[] = {
      {InputHandler::Kind::ControlChange, 0, Output::number(InputHandler::controlChange(0, 0), 0, 1)},
      {InputHandler::Kind::NoteToGate, 0, Output::number(InputHandler::noteToGate(0, 60), 0, 1)},
      {InputHandler::Kind::PitchBend, 0, Output::number(InputHandler::pitchBend(0), 0, 1)},
      {InputHandler::Kind::ControlChange, 1, Output::gate(InputHandler::controlChange(0, 0))},
      {InputHandler::Kind::NoteToGate, 1, Output::gate(InputHandler::noteToGate(0, 60))},
      {InputHandler::Kind::PitchBend, 1, Output::gate(InputHandler::pitchBend(0))},
  };
  for (const Case& c : cases) {
    post(config::DefaultMapping{c.input, c.address});
    update();
    auto all = protocol->storage().all_mappings();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].second, (MappingAddressed{c.expected, c.address}));
    // Empties the storage so that the next case again finds exactly one mapping. The identifiers
    // still move on: the six cases use 0 to 5, which is why the report further down shows 6.
    post(config::RemoveAllMappings{});
    update();
  }
  recorder.takeMidi();
  post(config::DefaultMapping{InputHandler::Kind::NoteToGate, 12});
  update();
  EXPECT_EQ(recorder.takeMidi(),
            (std::vector<std::string>{
                R"(added {"mappings":[{"address":12,"input_handler":{"NoteToGate":{"channel":0,"note":60}},"mapping_id":6,)"
                R"("transforms":[{"tag":"GateToNumberSimple"},{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})"}));
  post(config::DefaultMapping{InputHandler::Kind::NoteToGate, 103});  // not registered
  update();
  EXPECT_TRUE(recorder.takeMidi().empty());
}

TEST_F(ProtocolMidiTest, recreatingReportsTheNewMappingThenTheRemovedOne) {
  post(config::DefaultMapping{InputHandler::Kind::ControlChange, 5});
  update();
  recorder.takeMidi();
  // The removal comes first in the batch, yet the report names the addition first. The two cannot
  // be confused, because the new mapping has an identifier of its own.
  post(config::RemoveAddressMappings{5});
  post(config::DefaultMapping{InputHandler::Kind::PitchBend, 5});
  update();
  auto reported = recorder.takeMidi();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].rfind("added ", 0), 0u);
  EXPECT_NE(reported[0].find(R"("mapping_id":1)"), std::string::npos);
  EXPECT_EQ(reported[1], R"(removed {"mapping_ids":[0]})");
}

TEST_F(ProtocolMidiTest, aMappingAddedAndRemovedInOneBatchIsNeverReported) {
  // Added and removed before anything is reported, the mapping cancels out of the batch.
  // Identifier 99 never existed, so its removal leaves nothing to report either.
  post(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 1)), 1}});
  post(config::RemoveAllMappings{});
  post(config::RemoveMapping{99});
  update();
  EXPECT_TRUE(recorder.takeMidi().empty());
}

TEST_F(ProtocolMidiTest, aMappingForAnUnknownAddressIsRefusedWithAReason) {
  // Has to exist before the update, as it collects the lines logged from then on.
  LogWatch logs;
  post(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 1)), 103}});
  update();
  EXPECT_TRUE(recorder.takeMidi().empty());
  EXPECT_TRUE(protocol->storage().all_mappings().empty());
  EXPECT_EQ(logs.lines, (std::vector<std::string>{
                            "ERROR qrvn_rc_midi::protocol MIDI Mapping for address 103 not added: no control has that "
                            "address"}));
}

TEST_F(ProtocolMidiTest, mappedMessagesReachTheOutputsWhenNotLearning) {
  // The mapping and the message wait in different mailboxes for the same update, and the mapping
  // is already active when the message is handled.
  post(config::AddMapping{{Output::number(InputHandler::controlChange(1, 2), 0, 1), 54}});
  midi(MessageData::controlChange(1, 2, 127));
  midi(MessageData::clock());
  auto outputs = update();
  ASSERT_EQ(outputs.size(), 1u);
  EXPECT_EQ(outputs[0].address, 54);
  EXPECT_EQ(outputs[0].message.value.number, 1.0);
}

TEST_F(ProtocolMidiTest, loadedMappingsWaitForTheirPathAndAreSavedAfterTheStoredOnes) {
  LogWatch logs;
  // The three entries take three ways: the first has a registered path and fits, the second has an
  // unknown path and waits, and the third asks for a number at a gate control and is dropped with
  // a log line.
  post(config::LoadMappings{{
      {"/synth/oscillatorA/shape/set", Output::number(InputHandler::controlChange(0, 1), 0, 1)},
      {"/synth/future/knob/set", Output::number(InputHandler::controlChange(0, 2), 0, 1)},
      {"/synth/oscillatorA/shape/reset", Output::number(InputHandler::controlChange(0, 3), 0, 1)},
  }});
  update();
  EXPECT_EQ(protocol->storage().all_mappings().size(), 1u);
  EXPECT_EQ(protocol->pendingCount(), 1u);
  ASSERT_EQ(recorder.midi.size(), 1u);  // only the registered, fitting one
  EXPECT_EQ(logs.lines, (std::vector<std::string>{
                            "ERROR qrvn_rc_midi::protocol MIDI Mapping at path /synth/oscillatorA/shape/reset not "
                            "loaded, did not match expected capabilities: Gate"}));

  midi(MessageData::controlChange(0, 2, 64));
  EXPECT_TRUE(update().empty());  // the pending mapping is not active

  // The second cleanup must not save again, hence the single save expected.
  protocol->cleanup(space);
  protocol->cleanup(space);
  EXPECT_EQ(saves, 1);
  // The active mapping comes first, with its address turned back into a path, then the waiting
  // one, so a path that is not registered in this run is not lost. The refused mapping is gone.
  EXPECT_EQ(saved, (std::vector<PathMapping>{
                       {"/synth/oscillatorA/shape/set", Output::number(InputHandler::controlChange(0, 1), 0, 1)},
                       {"/synth/future/knob/set", Output::number(InputHandler::controlChange(0, 2), 0, 1)},
                   }));
}

TEST_F(ProtocolMidiTest, aPendingMappingTakesItsAddressWhenThePathIsRegistered) {
  post(config::LoadMappings{{{"/extra/path", Output::gate(InputHandler::noteToGate(0, 1))},
                             {"/extra/unfit", Output::gate(InputHandler::noteToGate(0, 2))}}});
  update();
  recorder.takeMidi();
  // Both paths get registered, but /extra/unfit as a number control, while its mapping is a gate.
  // That mapping is dropped and not kept waiting, so the pending count falls to 0.
  protocol->handle_address_space_changes({AddressSpaceChange{{"/extra/path", 200, kGate}},
                                          AddressSpaceChange{{"/extra/unfit", 201, kNumber}}});
  auto all = protocol->storage().all_mappings();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].second.address, 200);
  // The report goes out from handle_address_space_changes itself; no update has run since the
  // recorder was emptied.
  EXPECT_EQ(recorder.takeMidi().size(), 1u);
  EXPECT_EQ(protocol->pendingCount(), 0u);
}

}  // namespace
}  // namespace hzx::rc
