/*
 * Tests the engine from outside, through its C-style functions, with a hand-driven MIDI client
 * below and a recorder above. Calls on the config sender and registrar are queued and take effect
 * in the next hzx_rc_update, so a test posts its setup, updates, sends bytes, updates again and
 * then reads the node targets or the recorder. The fixture owns the handles and frees them after
 * the system. Later tests cover running without MIDI, and misuse that must stop the process, which
 * is run in a child process.
 */
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/engine/remote/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hzx::rc {
namespace {

using testing::FakeMidiClient;
using testing::LogWatch;
using testing::Recorder;

// The tests pass the result to hzx_rc_config_sender_add_mapping and do not free it themselves. An
// empty text skips the copy, so memcpy is not handed a pointer that may be null.
QuilletBuffer bufferOf(const std::string& text) {
  QuilletBuffer buffer = quillet_buffer_create(text.size());
  if (!text.empty()) std::memcpy(buffer.ptr, text.data(), text.size());
  return buffer;
}

// Drives the engine only through its flat functions, as the object layer and the renderer do.
class FlatInterfaceTest : public ::testing::Test {
 protected:
  // The factory must be set before the system is created, because creation is when the MIDI client
  // is made. The source is listed first too, so the engine can find endpoint 42.
  void SetUp() override {
    setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
    midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
    hzx_rc_system_create(&system, recorder.context(), recorder.midiInfo());
    hzx_rc_system_get_target_registrar(system, &registrar);
    hzx_rc_system_get_config_sender(system, &config);
  }

  // The system goes first and the handles after it, which is allowed because they outlive it. A
  // test that has already freed the system sets the pointer to null, and freeing null does
  // nothing. The ALSA factory is put back so that later tests do not get this fixture's fake.
  void TearDown() override {
    hzx_rc_system_free(system);
    hzx_rc_config_sender_free(config);
    hzx_rc_target_registrar_free(registrar);
    for (HZXRCNodeTarget* target : targets) hzx_rc_node_target_free(target);
    setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
  }

  // A node target registered the way the object layer registers one.
  HZXRCNodeTarget* registerTarget(const char* path) {
    HZXRCNodeTarget* target = nullptr;
    hzx_rc_node_target_create(&target);
    // Stored at once so that TearDown frees it; a test that frees a target itself must first take
    // it off this list.
    targets.push_back(target);
    HZXRCMessageSender* sender = nullptr;
    HZXRCMessageSender* clone = nullptr;
    hzx_rc_node_target_get_message_sender(target, &sender);
    hzx_rc_message_sender_clone(sender, &clone);
    // Registration takes over the clone, so only the sender it was cloned from is freed here.
    hzx_rc_register_target(registrar, clone, path);
    hzx_rc_message_sender_free(sender);
    return target;
  }

  // Takes messages until the target is empty, but at most 300 in one call. A caller that must
  // prove the target empty has to call again.
  std::vector<HZXRCNodeTargetMessage> drain(HZXRCNodeTarget* target) {
    std::vector<HZXRCNodeTargetMessage> messages;
    for (int i = 0; i < 300; ++i) {
      HZXRCNodeTargetMessage message = hzx_rc_node_target_next_message(target);
      if (!message.has_message) break;
      messages.push_back(message);
    }
    return messages;
  }

  void addMapping(const std::string& json) { hzx_rc_config_sender_add_mapping(config, bufferOf(json)); }

  // Shared with the client the factory makes, so the test can still reach it after the engine has
  // destroyed that client.
  std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
  Recorder recorder;
  HZXRCSystem* system = nullptr;
  HZXRCTargetRegistrar* registrar = nullptr;
  HZXRCConfigSender* config = nullptr;
  std::vector<HZXRCNodeTarget*> targets;
};

TEST_F(FlatInterfaceTest, aMessageQueuedBeforeAnUpdateReachesItsTargetInThatUpdate) {
  HZXRCNodeTarget* fade = registerTarget("/synth/crossfader/fade/set");  // address 60
  addMapping(R"({"address":60,"input_handler":{"ControlChange":{"channel":3,"controller":21}},"mapping_id":0,)"
             R"("transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]})");
  // Permission is queued like the mapping, so the source is connected only after the update below.
  // Bytes sent earlier would find no handler.
  hzx_rc_config_sender_allow_endpoint(config, 42);
  hzx_rc_update(system);
  // Discards anything the setup delivered, so the count below covers the one packet alone.
  drain(fade);

  // The frame: bytes arrive, the renderer calls the update once, the node target holds the value.
  ASSERT_TRUE(midi->sendBytes(42, {0xB3, 21, 127}));
  ASSERT_TRUE(hzx_rc_update(system));
  auto messages = drain(fade);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].address, 60);
  EXPECT_EQ(messages[0].message.kind, 1);
  EXPECT_EQ(messages[0].message.value.number, 1.0);
}

TEST_F(FlatInterfaceTest, learnThroughTheConfigSenderReportsTheMappingJson) {
  hzx_rc_config_sender_allow_endpoint(config, 42);
  hzx_rc_config_sender_enable_midi_learn(config);
  hzx_rc_config_sender_set_selected_address(config, 12);
  // Applies all three posts, so learn mode is on and address 12 is selected before the bytes come.
  hzx_rc_update(system);
  // Control change on channel 0, controller 7. The value 99 plays no part in the learned mapping,
  // which keeps only the channel and controller.
  midi->sendBytes(42, {0xB0, 7, 99});
  EXPECT_FALSE(hzx_rc_update(system));
  auto reported = recorder.takeMidi();
  // At least three, because only the first three reports and their order are fixed here. The check
  // is fatal since they are indexed below.
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported[0], "endpoint+ 42 Controller");
  EXPECT_EQ(reported[1], "learn on");
  EXPECT_EQ(reported[2],
            R"(added {"mappings":[{"address":12,"input_handler":{"ControlChange":{"channel":0,"controller":7}},)"
            R"("mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})");
  EXPECT_EQ(recorder.selected, (std::vector<std::uint16_t>{12}));
}

TEST_F(FlatInterfaceTest, addMappingClampsTheInput) {
  hzx_rc_update(system);
  // Drops the start-up reports, such as the added endpoint, so that just the new mapping is left.
  recorder.takeMidi();
  // Both fields are above their MIDI limits: channel 20 becomes 15 and controller 200 becomes 127,
  // rather than the mapping being refused.
  addMapping(R"({"address":9,"input_handler":{"ControlChange":{"channel":20,"controller":200}},"mapping_id":3,)"
             R"("transforms":[]})");
  hzx_rc_update(system);
  auto reported = recorder.takeMidi();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(R"({"ControlChange":{"channel":15,"controller":127}})"), std::string::npos);
}

TEST_F(FlatInterfaceTest, badMappingBuffersAreRefusedWithALoggedReasonAndChangeNothing) {
  hzx_rc_update(system);
  recorder.takeMidi();
  LogWatch logs;
  // Five bad mappings follow but four log lines are expected. The null buffer, the cut-off JSON
  // and the unknown input handler fail to read; the fourth is dropped without a line; the last
  // reads well but names an address no control has.
  hzx_rc_config_sender_add_mapping(config, QuilletBuffer{0, nullptr});
  addMapping("{\"address\":");
  addMapping(R"({"address":1,"input_handler":{"Nope":{}},"mapping_id":0,"transforms":[]})");
  addMapping(R"({"address":1,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,)"
             R"("transforms":[{"tag":"GateToNumberSimple"}]})");  // no output form: dropped silently
  addMapping(R"({"address":4000,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[]})");
  hzx_rc_update(system);
  EXPECT_TRUE(recorder.takeMidi().empty());
  ASSERT_EQ(logs.lines.size(), 4u);
  EXPECT_EQ(logs.lines.back(),
            "ERROR qrvn_rc_midi::protocol MIDI Mapping for address 4000 not added: no control has that address");
  // Removes the address error so that the three left can be checked for the same message.
  logs.lines.pop_back();
  EXPECT_EQ(logs.lines[0], "ERROR hzx_rc::system There was an error deserializing QuilletBuffer when adding a mapping");
  for (const auto& line : logs.lines) {
    // Searching from position 0 tests for a prefix, so a line may go on to give its reason. The
    // null buffer's line, checked above, must be the bare message.
    EXPECT_EQ(line.rfind("ERROR hzx_rc::system There was an error deserializing QuilletBuffer when adding a mapping", 0), 0u);
  }
}

TEST_F(FlatInterfaceTest, recreateMappingPostsRemovalAndTheDefaultForInputTypesOneToThree) {
  hzx_rc_update(system);
  recorder.takeMidi();
  // Input type 2 gives the default note mapping, channel 0 and note 60. Address 84 had no mapping
  // yet, so one addition is reported and no removal.
  hzx_rc_config_sender_recreate_mapping(config, 84, 2);
  hzx_rc_update(system);
  auto reported = recorder.takeMidi();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find(R"("address":84,"input_handler":{"NoteToGate":{"channel":0,"note":60}})"), std::string::npos);

  // These types have no default mapping, but the removal is still posted. The first round removes
  // mapping 0 and the other two find nothing, which leaves one report for all three.
  for (std::uint8_t type : {0, 4, 255}) {
    hzx_rc_config_sender_recreate_mapping(config, 84, type);
    hzx_rc_update(system);
  }
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{R"(removed {"mapping_ids":[0]})"}));

  // All four posts are handled in a single update and leave no mapping behind, so nothing is
  // reported for those that came and went in between.
  hzx_rc_config_sender_recreate_mapping(config, 10, 3);
  hzx_rc_config_sender_remove_mapping(config, 1);
  hzx_rc_config_sender_recreate_mapping(config, 11, 1);
  hzx_rc_config_sender_remove_all_mappings(config);
  hzx_rc_update(system);
  EXPECT_TRUE(recorder.takeMidi().empty());
}

TEST_F(FlatInterfaceTest, nodeTargetsKeepTheFirst300MessagesInOrder) {
  HZXRCNodeTarget* lonely = nullptr;
  hzx_rc_node_target_create(&lonely);
  targets.push_back(lonely);
  // A target that was never registered can be read and is just empty.
  EXPECT_FALSE(hzx_rc_node_target_next_message(lonely).has_message);

  HZXRCNodeTarget* pad = registerTarget("/synth/snapshotPad/saveSnapshot3");  // 86
  addMapping(R"({"address":86,"input_handler":{"NoteToGate":{"channel":0,"note":1}},"mapping_id":0,"transforms":[]})");
  hzx_rc_config_sender_allow_endpoint(config, 42);
  hzx_rc_update(system);
  for (int frame = 0; frame < 4; ++frame) {
    // One status byte serves all 100 note pairs, by MIDI running status. Velocity is 1 for even
    // `i` and 0 for odd, and a note-on with velocity 0 counts as note-off, so the gates alternate,
    // starting open.
    std::vector<std::uint8_t> bytes{0x90};
    for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), {0x01, static_cast<std::uint8_t>(i % 2 ? 0 : 1)});
    midi->sendBytes(42, bytes);  // 100 messages, the mailbox's bound
    hzx_rc_update(system);
  }
  std::vector<HZXRCNodeTargetMessage> all;
  // Drains until a batch comes back empty, since one drain stops at 300 by itself and would hide a
  // longer queue. Four frames send 400 messages, of which the target must hold 300.
  for (auto batch = drain(pad); !batch.empty(); batch = drain(pad)) all.insert(all.end(), batch.begin(), batch.end());
  ASSERT_EQ(all.size(), 300u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].message.value.gate, i % 2 == 0) << i;
  // An empty answer is zeroed throughout, not a copy of the last message.
  HZXRCNodeTargetMessage empty = hzx_rc_node_target_next_message(pad);
  EXPECT_FALSE(empty.has_message);
  EXPECT_EQ(empty.address, 0);
  EXPECT_EQ(empty.message.kind, 0);
}

TEST_F(FlatInterfaceTest, handlesOutliveTheSystemAndPostsAfterReleaseChangeNothing) {
  HZXRCNodeTarget* target = registerTarget("/synth/lfo/freq/set");
  hzx_rc_system_free(system);
  // Keeps TearDown from freeing the system a second time.
  system = nullptr;
  // With the system gone there is nobody to handle these posts; they must return normally and have
  // no effect.
  hzx_rc_config_sender_enable_midi_learn(config);
  hzx_rc_config_sender_set_selected_address(config, 1);
  hzx_rc_config_sender_allow_endpoint(config, 42);
  addMapping(R"({"address":88,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[]})");
  HZXRCMessageSender* sender = nullptr;
  hzx_rc_node_target_get_message_sender(target, &sender);
  // The sender itself is handed over here, without a clone, so it is not freed afterwards.
  hzx_rc_register_target(registrar, sender, "/synth/lfo/freq/set");
  EXPECT_FALSE(hzx_rc_node_target_next_message(target).has_message);
}

// TearDown relies on this when a test has released the system early.
TEST_F(FlatInterfaceTest, freeFunctionsAcceptNull) {
  hzx_rc_system_free(nullptr);
  hzx_rc_target_registrar_free(nullptr);
  hzx_rc_config_sender_free(nullptr);
  hzx_rc_node_target_free(nullptr);
  hzx_rc_message_sender_free(nullptr);
}

TEST_F(FlatInterfaceTest, aFreedNodeTargetDropsWhatTheSystemSends) {
  HZXRCNodeTarget* target = registerTarget("/synth/lfo/freq/set");  // 88
  addMapping(R"({"address":88,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[]})");
  hzx_rc_config_sender_allow_endpoint(config, 42);
  hzx_rc_update(system);
  // The target was the last one added, so this takes it off the list before it is freed and
  // TearDown does not free it again.
  targets.pop_back();
  hzx_rc_node_target_free(target);
  // Pitch bend on channel 0 with the low seven bits first: 0x40 shifted left by 7 is 8192, the
  // centre.
  midi->sendBytes(42, {0xE0, 0x00, 0x40});
  // The mapping still handles the message although its target is gone, so the update returns true
  // as usual.
  EXPECT_TRUE(hzx_rc_update(system));
}

TEST(FlatInterfaceWithoutSequencer, theEngineRunsOnWithoutMidi) {
  int status = 0;
  // Tries the real client first, because the failure can be seen only on a machine where it cannot
  // be made. This test has no fixture and so uses the default ALSA factory.
  auto probe = vexel::midi::createAlsaMidiClient("probe", "probe", nullptr, status);
  if (probe) GTEST_SKIP() << "this machine has an ALSA sequencer; the unavailable path needs one without";
  LogWatch logs;
  Recorder recorder;
  HZXRCSystem* system = nullptr;
  hzx_rc_system_create(&system, recorder.context(), recorder.midiInfo());
  // Addresses are registered while the system is being created, and a missing MIDI client does not
  // prevent it.
  EXPECT_EQ(recorder.registered.size(), 103u);
  ASSERT_FALSE(logs.lines.empty());
  EXPECT_EQ(logs.lines[0], "ERROR hzx_rc::system Could not initialize MIDI System.");
  HZXRCConfigSender* config = nullptr;
  hzx_rc_system_get_config_sender(system, &config);
  hzx_rc_config_sender_allow_endpoint(config, 1);
  hzx_rc_config_sender_recreate_mapping(config, 0, 1);
  EXPECT_FALSE(hzx_rc_update(system));
  // Mappings need no client: the recreated one for address 0 is still stored and reported.
  EXPECT_EQ(recorder.takeMidi().size(), 1u);
  hzx_rc_system_free(system);
  hzx_rc_config_sender_free(config);
}

using FlatInterfaceDeathTest = FlatInterfaceTest;

TEST_F(FlatInterfaceDeathTest, nullHandlesStopWithTheArgumentsName) {
  // This style runs the test program again for each death check instead of continuing in a forked
  // copy, which suits a process that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HZXRCMessageSender* sender = nullptr;
  HZXRCTargetRegistrar* noRegistrar = nullptr;
  EXPECT_DEATH(hzx_rc_update(nullptr), "assertion failed: !system.is_null\\(\\)");
  EXPECT_DEATH(hzx_rc_system_get_config_sender(nullptr, &config), "assertion failed: !system.is_null\\(\\)");
  // Both handles are null, and the message names the registrar, so that argument is checked first.
  EXPECT_DEATH(hzx_rc_register_target(noRegistrar, sender, "/x"), "assertion failed: !target_registrar.is_null\\(\\)");
  EXPECT_DEATH(hzx_rc_register_target(registrar, nullptr, "/x"), "assertion failed: !sender.is_null\\(\\)");
  EXPECT_DEATH(hzx_rc_config_sender_enable_midi_learn(nullptr), "assertion failed: !config_sender.is_null\\(\\)");
  EXPECT_DEATH(hzx_rc_node_target_next_message(nullptr), "assertion failed: !target.is_null\\(\\)");
  EXPECT_DEATH(hzx_rc_node_target_get_message_sender(nullptr, &sender), "assertion failed: !node_target.is_null\\(\\)");
  EXPECT_DEATH(midi_presenter_sender_connect(nullptr, MidiPresenterReceiverInfo{}), "assertion failed: !sender.is_null\\(\\)");
}

TEST_F(FlatInterfaceDeathTest, aPathThatIsNotUtf8Stops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HZXRCNodeTarget* target = nullptr;
  hzx_rc_node_target_create(&target);
  targets.push_back(target);
  // The block runs in the child process alone, so the sender it obtains does not exist in this
  // one. The byte 0xff cannot occur in UTF-8.
  EXPECT_DEATH(
      {
        HZXRCMessageSender* sender = nullptr;
        hzx_rc_node_target_get_message_sender(target, &sender);
        hzx_rc_register_target(registrar, sender, "/synth/\xff");
      },
      "valid UTF-8");
  EXPECT_DEATH(
      {
        HZXRCMessageSender* sender = nullptr;
        hzx_rc_node_target_get_message_sender(target, &sender);
        hzx_rc_register_target(registrar, sender, nullptr);
      },
      "assertion failed: !path.is_null\\(\\)");
}

TEST(PresenterSenders, aNestedUseFromInsideACallbackIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Static so that the captureless callback can reach it; a lambda with captures would not convert
  // to the plain function pointer.
  static MidiPresenterSender* nested = nullptr;
  MidiPresenterSender sender;
  MidiPresenterReceiverInfo info{};
  // Calls the sender again while it is still inside learn_mode_enabled. The sender counts as
  // borrowed for the length of a callback, so the second use must stop the process.
  info.learn_mode_enabled = [](void*) { nested->learn_mode_disabled(); };
  info.learn_mode_disabled = [](void*) {};
  midi_presenter_sender_connect(&sender, info);
  nested = &sender;
  EXPECT_DEATH(sender.learn_mode_enabled(), "already borrowed");
  // The death happened in the child, so here the sender is still connected and not borrowed, and
  // can be disconnected.
  midi_presenter_sender_disconnect(&sender);
  LogWatch logs;
  sender.learn_mode_enabled();  // not connected: skipped
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_EQ(logs.lines[0], "WARN hzx_rc::system Method MidiPresenterSender::learn_mode_enabled called before Sender was connected.");
}

}  // namespace
}  // namespace hzx::rc
