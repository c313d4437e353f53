/*
 * Runs a whole remote-control system against an in-memory MIDI client, store and presenter, and
 * checks what comes out at each end. Tests prepare the fake state, call create(), post mappings,
 * permissions, selections or target registrations through the system's senders, and inject MIDI
 * bytes or notifications. Posted work takes effect in the next update(), which also passes
 * produced messages to the target queues, so the order is post, update, then drain or inspect.
 * Destroying the system triggers the final save and the disconnections. The last test checks the
 * notification-to-event conversion on its own.
 */
#include "engine/remote/HZXRCSystem.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/engine/remote/Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hzx::rc {
namespace {

using testing::FakeMidiClient;
using testing::LogWatch;
using testing::Recorder;
using Type = vexel::midi::MidiNotification::Type;

// Stands in for the mapping store. Every call to changed() or save() appends a full snapshot, so
// the vector sizes count the calls and an index gives the mappings as they were at that call.
class MemoryPersistence : public MappingPersistence {
 public:
  // The default is a failed load that permits overwriting, which is the first-launch case. Tests
  // that leave it alone start without mappings, and reporting and saving stay enabled.
  MappingLoadResult toLoad = MappingLoadFailure{"No such file or directory", /*overwrite_allowed=*/true};
  std::vector<std::vector<PathMapping>> changes;
  std::vector<std::vector<PathMapping>> saves;

  MappingLoadResult load() override { return toLoad; }
  void changed(std::vector<PathMapping> mappings) override { changes.push_back(std::move(mappings)); }
  void save(std::vector<PathMapping> mappings) override { saves.push_back(std::move(mappings)); }
};

class SystemTest : public ::testing::Test {
 protected:
  // Builds the system from the fixture's current state. The mappings are loaded during
  // construction, so persistence->toLoad must be set before this call. Sources that should exist
  // from the start also go into midiState first; a later one needs a notification.
  void create(bool midiAvailable = true) {
    SystemOptions options;
    options.midi_client_factory = midiAvailable ? FakeMidiClient::factory(midiState) : FakeMidiClient::unavailable();
    options.persistence = persistence;
    // The clock reads the fixture's own field through this, so a test moves time by changing now,
    // and the fixture has to outlive the system.
    options.clock = [this] { return now; };
    system = std::make_unique<HZXRCSystem>(recorder.context(), recorder.midiInfo(), std::move(options));
  }

  // Registers a new queue for the path and returns the same shared queue, so the test reads
  // exactly what the system delivers. The registration is only posted here and is handled by the
  // next update().
  NodeTargetSender target(const std::string& path) {
    auto queue = std::make_shared<NodeTargetQueue>();
    system->registrationSender().send_unchecked(TargetRegistration{path, queue});
    return queue;
  }

  // Empties the queue as it reads, so a second call returns only what arrived in between. The
  // threaded test relies on this to count messages per frame.
  static std::vector<AddressedMessage> drain(NodeTargetQueue& queue) {
    std::vector<AddressedMessage> messages;
    while (auto message = queue.next()) messages.push_back(*message);
    return messages;
  }

  // Maps a controller on channel 0 to an address with the output range 0 to 1, so a controller
  // value v arrives as v / 127: 127 gives 1.0 and 100 gives 100 / 127. The address is the path's
  // index in the fixed table.
  void mapControlChange(std::uint8_t controller, std::uint16_t address) {
    system->configSender().send_unchecked(
        config::AddMapping{{Output::number(InputHandler::controlChange(0, controller), 0, 1), address}});
  }

  // Shared with the fake client, so a test can drive MIDI input from here and still read the
  // connection state after the system has been destroyed.
  std::shared_ptr<FakeMidiClient::State> midiState = std::make_shared<FakeMidiClient::State>();
  std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
  std::chrono::steady_clock::time_point now{};
  Recorder recorder;
  // Declared last so that it is destroyed first: its destructor still uses the persistence, the
  // MIDI state and the recorder, and its clock reads now.
  std::unique_ptr<HZXRCSystem> system;
};

// Pins the numbering the other tests depend on: address i is the i-th path of the fixed table, and
// there are 103 of them, 0 to 102.
TEST_F(SystemTest, creationAnnouncesTheFixedAddressesOnceInTableOrder) {
  create();
  ASSERT_EQ(recorder.registered.size(), 103u);
  for (std::size_t i = 0; i < 103; ++i) {
    EXPECT_EQ(recorder.registered[i].first, i);
    EXPECT_EQ(recorder.registered[i].second, VexelAddressSpace::fixedTable()[i].path);
  }
  // Registering a target for a path that is already in the table must not announce the address a
  // second time.
  target("/synth/mixer/controlA/set");
  system->update();
  EXPECT_EQ(recorder.registered.size(), 103u);
  EXPECT_EQ(midiState->clientName, "Quorvane CoreMidi Client");
  EXPECT_EQ(midiState->portName, "Quorvane MIDI Input Port");
}

TEST_F(SystemTest, aConnectedSourcesBytesReachTheTargetInTheSameUpdate) {
  midiState->sources = {{7, "Knobs", vexel::midi::EndpointKind::Source}};
  create();
  auto knob = target("/synth/mixer/controlA/set");  // address 54
  mapControlChange(7, 54);
  hzx::rc::EndpointPermissionEvent allow{EndpointPermissionEvent::Kind::Allow, 7};
  system->permissionSender().send_unchecked(allow);
  // The result tells whether messages were produced. This update only applies the mapping, the
  // registration and the permission, so it answers false although it connects the source.
  EXPECT_FALSE(system->update());
  ASSERT_TRUE(midiState->isConnected(7));

  // A control change on channel 0 for controller 7 with value 127, the top of the range, so the
  // mapped number is exactly 1.0. The send itself succeeds only because the source is connected.
  ASSERT_TRUE(midiState->sendBytes(7, {0xB0, 0x07, 0x7F}));
  EXPECT_TRUE(system->update());
  auto messages = drain(*knob);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].address, 54);
  EXPECT_EQ(messages[0].message.value.number, 1.0);
}

TEST_F(SystemTest, onlyTheLastNumberPerAddressSurvivesWhileEveryGateArrivesInOrder) {
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  auto five = target("/synth/oscillatorA/modAmount/reset");  // address 5: we map a number to it anyway
  auto shapeSet = target("/synth/oscillatorA/shape/set");      // address 0
  auto save1 = target("/synth/snapshotPad/saveSnapshot1");     // address 84
  system->configSender().send_unchecked(
      config::AddMapping{{Output::number(InputHandler::controlChange(0, 1), 0, 1), 5}});
  system->configSender().send_unchecked(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 60)), 84}});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  // The status byte is sent once and ten data pairs follow under running status, with values 10,
  // 20 and so on up to 100. The parser has to keep the status across pairs to see all ten.
  std::vector<std::uint8_t> bytes{0xB0};
  for (std::uint8_t v = 1; v <= 10; ++v) bytes.insert(bytes.end(), {0x01, static_cast<std::uint8_t>(v * 10)});
  // Note 60 with velocity 64 opens the gate. The second pair reuses the note-on status with
  // velocity 0, which MIDI defines as a note off, so it closes the gate.
  bytes.insert(bytes.end(), {0x90, 0x3C, 0x40, 0x3C, 0x00});
  midiState->sendBytes(1, bytes);
  EXPECT_TRUE(system->update());

  auto numbers = drain(*five);
  // Ten numbers for address 5 were waiting in one update and collapse to the last one, 100 / 127.
  // Gates must not collapse that way, because dropping either edge would lose a press or a
  // release.
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_DOUBLE_EQ(numbers[0].message.value.number, 100 / 127.0);
  auto gates = drain(*save1);
  ASSERT_EQ(gates.size(), 2u);
  EXPECT_TRUE(gates[0].message.value.gate);
  EXPECT_FALSE(gates[1].message.value.gate);
  EXPECT_TRUE(drain(*shapeSet).empty());
}

TEST_F(SystemTest, producedMessagesWithoutATargetStillAnswerTrue) {
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  mapControlChange(1, 0);
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  midiState->sendBytes(1, {0xB0, 0x01, 0x10});
  // Nothing is registered for address 0, yet the answer is true: it reflects that a mapping
  // produced a message, not that a queue took it. The next update finds no new input and answers
  // false.
  EXPECT_TRUE(system->update());
  EXPECT_FALSE(system->update());
}

TEST_F(SystemTest, aFullTargetLosesTheFrameWhileOtherTargetsReceive) {
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  auto full = target("/synth/snapshotPad/saveSnapshot1");
  auto other = target("/synth/snapshotPad/saveSnapshot2");
  system->configSender().send_unchecked(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 1)), 84}});
  system->configSender().send_unchecked(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 2)), 85}});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  // Fills the queue directly, past the system, and asserts that all 300 sends are accepted. The
  // drain below again yields 300, so the gate for address 84 was the one discarded.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(full->send({gateMessage(true), 84}));
  // Two note-ons in one packet: note 1 goes to the full queue at 84 and note 2 to 85. The second
  // must arrive although delivery of the first fails in the same update.
  midiState->sendBytes(1, {0x90, 0x01, 0x40, 0x02, 0x40});
  system->update();
  EXPECT_EQ(drain(*full).size(), 300u);
  EXPECT_EQ(drain(*other).size(), 1u);
}

TEST_F(SystemTest, aSecondRegistrationForAPathReplacesTheFirst) {
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  auto first = target("/synth/crossfader/fade/set");
  mapControlChange(1, 60);
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  // No update runs between this registration and the bytes below, so one update handles both. The
  // message landing in second shows that registrations are applied before messages are dispatched.
  auto second = target("/synth/crossfader/fade/set");
  // A path outside the fixed table has no address. Registering it must leave the existing targets
  // untouched.
  target("/synth/notInTheTable/set");
  midiState->sendBytes(1, {0xB0, 0x01, 0x10});
  system->update();
  EXPECT_TRUE(drain(*first).empty());
  EXPECT_EQ(drain(*second).size(), 1u);
}

// Follows one permission through absence, arrival, removal, return and denial. The permission is
// remembered separately from the connection, so an allowed source reconnects whenever it appears,
// until a Deny withdraws it.
TEST_F(SystemTest, endpointPermissionsConnectSourcesWhenPresentAndOnlyOnce) {
  create();
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 9});  // not present yet
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 9});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Deny, 4});  // never allowed
  system->update();
  // The first Allow makes one connection attempt although source 9 is absent, and the repeated
  // Allow adds none. Denying source 4, which was never allowed, must not cause a disconnect call.
  EXPECT_EQ(midiState->connectCalls, 1);
  EXPECT_EQ(midiState->disconnectCalls, 0);

  midiState->sources.push_back({9, "Late", vexel::midi::EndpointKind::Source});
  midiState->notifySource(Type::ObjectAdded, 9, "Late");
  system->update();
  EXPECT_TRUE(midiState->isConnected(9));
  // takeMidi() hands over the recorded lines and clears them, so each check sees only what
  // happened since the previous one.
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{"endpoint+ 9 Late"}));

  // Removed: disconnected but still allowed, so it comes back by itself.
  midiState->notifySource(Type::ObjectRemoved, 9, "Late");
  system->update();
  EXPECT_FALSE(midiState->isConnected(9));
  midiState->notifySource(Type::ObjectAdded, 9, "Late");
  system->update();
  EXPECT_TRUE(midiState->isConnected(9));

  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Deny, 9});
  system->update();
  EXPECT_FALSE(midiState->isConnected(9));
  EXPECT_FALSE(midiState->sendBytes(9, {0xB0, 0x01, 0x02}));
}

TEST_F(SystemTest, presentEndpointsAreAnnouncedAndDestinationsAreNot) {
  // The second source has no readable name and is announced with a placeholder. It is not skipped,
  // because its id is enough to address it.
  midiState->sources = {{1, "One", vexel::midi::EndpointKind::Source}, {2, std::nullopt, vexel::midi::EndpointKind::Source}};
  midiState->destinations = {{3, "Out", vexel::midi::EndpointKind::Destination}};
  create();
  system->update();
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{"endpoint+ 1 One", "endpoint+ 2 Unnamed Source"}));

  // An endpoint turning private is treated as a removal and one turning public as an addition. The
  // same notification is sent with private value 1 and then 0, the second time without a name,
  // which yields the placeholder.
  vexel::midi::MidiNotification hidden;
  hidden.type = Type::PropertyChanged;
  hidden.isEndpoint = true;
  hidden.id = 1;
  hidden.privateValue = 1;
  midiState->notify(hidden);
  hidden.privateValue = 0;
  hidden.name.reset();
  midiState->notify(hidden);
  vexel::midi::MidiNotification nameless;
  nameless.type = Type::ObjectAdded;
  nameless.isEndpoint = true;
  nameless.id = 5;
  // The explicit length of 8 keeps the embedded NUL and the text after it; a plain literal would
  // stop at "bad". A name containing a NUL is replaced by a placeholder as a whole, not cut short.
  nameless.name = std::string("bad\0name", 8);
  midiState->notify(nameless);
  vexel::midi::MidiNotification unreadable = nameless;
  // Without an id there is nothing to connect or announce, so this notification must leave no
  // line.
  unreadable.id.reset();
  midiState->notify(unreadable);
  system->update();
  EXPECT_EQ(recorder.takeMidi(), (std::vector<std::string>{"endpoint- 1", "endpoint+ 1 Unnamed Device",
                                                           "endpoint+ 5 Unnamed Endpoint"}));
}

TEST_F(SystemTest, aFloodBeyondTheQueueBoundsIsDroppedWithoutBlocking) {
  midiState->sources = {{1, "Flood", vexel::midi::EndpointKind::Source}};
  create();
  auto knob = target("/synth/sigProc/controlA/set");  // 62
  system->configSender().send_unchecked(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 1)), 62}});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  // Velocities alternate between 64 and 0, giving gates, which are not merged per address. Numbers
  // would collapse to one message and hide how many entries the mailbox kept.
  for (int i = 0; i < 1000; ++i) midiState->sendBytes(1, {0x90, 0x01, static_cast<std::uint8_t>(i % 2 ? 0 : 64)});
  for (int i = 0; i < 500; ++i) midiState->notifySource(Type::ObjectAdded, 1000 + i, "Ghost");
  // Discards the announcement of source 1, so the count below covers only the flood.
  recorder.takeMidi();
  system->update();
  // Of 1000 gates and 500 endpoint notifications posted between two updates, 100 of each get
  // through. Each kind reaches its own bound, so a flood of one does not use up the room of the
  // other.
  EXPECT_EQ(drain(*knob).size(), 100u);
  EXPECT_EQ(recorder.takeMidi().size(), 100u);
}

TEST_F(SystemTest, selectionsReachTheProtocolAndThePresenter) {
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->configSender().send_unchecked(config::Learn{true});
  // The table ends at 102, so selecting 500 counts as no selection. Learn is on, but without a
  // selected address the next control change has nothing to be mapped to.
  system->selectionSender().send_unchecked(SelectionEvent::select(500));  // outside the table: a clear
  system->update();
  EXPECT_TRUE(recorder.selected.empty());
  midiState->sendBytes(1, {0xB0, 0x01, 0x02});
  system->update();
  recorder.takeMidi();

  system->selectionSender().send_unchecked(SelectionEvent::select(12));
  system->update();
  EXPECT_EQ(recorder.selected, (std::vector<std::uint16_t>{12}));
  // With learn on and address 12 selected, this control change creates the mapping. Its value, 99,
  // does not enter the mapping: only channel 0 and controller 7 do, with the default range 0 to 1.
  midiState->sendBytes(1, {0xB0, 0x07, 0x63});
  system->update();
  EXPECT_EQ(recorder.takeMidi(),
            (std::vector<std::string>{
                R"(added {"mappings":[{"address":12,"input_handler":{"ControlChange":{"channel":0,"controller":7}},)"
                R"("mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})"}));

  system->selectionSender().send_unchecked(SelectionEvent::clear());
  // This is the one place where the fixture's clock advances; elsewhere in these tests it stands
  // still. Learn remains on, so it is the cleared selection that leaves controller 8 unmapped.
  now += std::chrono::seconds(1);
  system->update();
  midiState->sendBytes(1, {0xB0, 0x08, 0x63});
  system->update();
  EXPECT_TRUE(recorder.takeMidi().empty());
}

TEST_F(SystemTest, withoutMidiTheSystemStillConfiguresDispatchesAndSaves) {
  // Must exist before create(), because the line it has to catch is logged during construction.
  LogWatch logs;
  // One mapping for a path in the fixed table and one for a path outside it. The first becomes
  // active and is presented; the second stays pending but must still be saved.
  persistence->toLoad = std::vector<PathMapping>{
      {"/synth/lfo/freq/set", Output::number(InputHandler::pitchBend(0), 0, 1)},
      {"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(0, 1))},
  };
  create(/*midiAvailable=*/false);
  EXPECT_FALSE(system->hasMidi());
  EXPECT_EQ(logs.lines, (std::vector<std::string>{"ERROR hzx_rc::system Could not initialize MIDI System."}));
  // A permission without a MIDI client has nothing to connect, and the update must get past it to
  // the selection and the loaded mapping.
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->selectionSender().send_unchecked(SelectionEvent::select(3));
  auto reset = target("/synth/oscillatorA/sync/reset");
  EXPECT_FALSE(system->update());
  EXPECT_EQ(recorder.selected, (std::vector<std::uint16_t>{3}));
  EXPECT_EQ(recorder.takeMidi().size(), 1u);  // the loaded mapping of a registered path

  // The save happens on destruction. It has to contain the pending mapping too, or a path absent
  // in this run would lose its stored mapping.
  system.reset();
  ASSERT_EQ(persistence->saves.size(), 1u);
  EXPECT_EQ(persistence->saves[0], (std::vector<PathMapping>{
                                       {"/synth/lfo/freq/set", Output::number(InputHandler::pitchBend(0), 0, 1)},
                                       {"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(0, 1))},
                                   }));
}

TEST_F(SystemTest, aMissingMappingFileIsLoggedAndNothingIsPosted) {
  LogWatch logs;
  create();
  EXPECT_EQ(logs.lines, (std::vector<std::string>{
                            "WARN hzx_rc::system MIDI Mappings not loaded: No such file or directory"}));
  system->update();
  EXPECT_TRUE(recorder.takeMidi().empty());
}

// A stored file that failed to load is never replaced by this run's mappings, while a first launch
// (nothing stored) reports and saves as usual.
TEST_F(SystemTest, aStoredFileThatFailedToLoadIsNeitherReportedOverNorSaved) {
  struct Case {
    bool overwriteAllowed;
    std::size_t reports;
    std::size_t saves;
  };
  // Both cases get the same new mapping and the same shutdown; only the overwrite flag differs.
  // Without permission to overwrite, both counts stay 0, which keeps the stored file as it is.
  for (const Case& c : {Case{false, 0, 0}, Case{true, 1, 1}}) {
    SCOPED_TRACE(c.overwriteAllowed ? "nothing stored" : "unreadable file in place");
    // A new store for each case, so the counts start from zero. It must be in place before
    // create(), which hands the pointer to the system.
    persistence = std::make_shared<MemoryPersistence>();
    persistence->toLoad = MappingLoadFailure{"missing field `modelInfo`", c.overwriteAllowed};
    create();
    mapControlChange(7, 54);
    system->update();
    system.reset();
    EXPECT_EQ(persistence->changes.size(), c.reports);
    EXPECT_EQ(persistence->saves.size(), c.saves);
  }
}

TEST_F(SystemTest, everyUpdateThatAddsOrRemovesMappingsReportsTheWholeSetOnce) {
  persistence->toLoad = std::vector<PathMapping>{
      {"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(0, 1))},  // stays pending
  };
  midiState->sources = {{1, "Pad", vexel::midi::EndpointKind::Source}};
  create();
  system->update();
  EXPECT_TRUE(persistence->changes.empty()) << "a load that only keeps mappings pending changes nothing";

  // Two mappings are added before a single update, so one report with both is expected, not one
  // report per mapping.
  mapControlChange(7, 54);
  mapControlChange(8, 56);
  system->update();
  ASSERT_EQ(persistence->changes.size(), 1u);
  const auto mixerA = Output::number(InputHandler::controlChange(0, 7), 0, 1);
  const auto mixerB = Output::number(InputHandler::controlChange(0, 8), 0, 1);
  // Active mappings come first, in the order they were added, and pending ones follow. The
  // comparison is ordered, so a change in that order fails here.
  EXPECT_EQ(persistence->changes[0], (std::vector<PathMapping>{
                                         {"/synth/mixer/controlA/set", mixerA},
                                         {"/synth/mixer/controlB/set", mixerB},
                                         {"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(0, 1))},
                                     }));

  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();
  midiState->sendBytes(1, {0xB0, 0x07, 0x10});
  system->update();
  EXPECT_EQ(persistence->changes.size(), 1u) << "messages through mappings change no mapping";

  // Removes by address: the mapping at 54, mixer control A, goes, while control B and the pending
  // one stay, hence two entries in the second report.
  system->configSender().send_unchecked(config::RemoveAddressMappings{54});
  system->update();
  ASSERT_EQ(persistence->changes.size(), 2u);
  EXPECT_EQ(persistence->changes[1].size(), 2u);

  system->configSender().send_unchecked(config::Learn{true});
  system->selectionSender().send_unchecked(SelectionEvent::select(54));
  system->update();
  EXPECT_EQ(persistence->changes.size(), 2u) << "turning learn on changes no mapping";
  midiState->sendBytes(1, {0xB0, 0x09, 0x10});
  system->update();
  ASSERT_EQ(persistence->changes.size(), 3u) << "a learned mapping is reported";
  // The learned mapping for address 54 comes after the one for 56, because the order follows
  // creation and not the address.
  EXPECT_EQ(persistence->changes[2], (std::vector<PathMapping>{
                                         {"/synth/mixer/controlB/set", mixerB},
                                         {"/synth/mixer/controlA/set",
                                          Output::number(InputHandler::controlChange(0, 9), 0, 1)},
                                         {"/synth/elsewhere/set", Output::gate(InputHandler::noteToGate(0, 1))},
                                     }));
}

// The frame update never waits for the MIDI thread: a disconnection returns while a packet may still be
// in delivery, and that packet finds its parser alive.
TEST_F(SystemTest, aPacketDeliveredAfterItsSourceWasDeniedFindsItsParserAlive) {
  midiState->sources = {{7, "Knobs", vexel::midi::EndpointKind::Source}};
  // Makes the fake keep a source's packet handler in lingering after the disconnect, so the test
  // can call it later, as a MIDI thread in the middle of a delivery would.
  midiState->keepDisconnectedHandlers = true;
  create();
  auto knob = target("/synth/mixer/controlA/set");  // address 54
  mapControlChange(7, 54);
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 7});
  system->update();
  ASSERT_TRUE(midiState->isConnected(7));
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Deny, 7});
  system->update();
  ASSERT_FALSE(midiState->isConnected(7));
  ASSERT_EQ(midiState->lingering.count(7), 1u);

  // The packet the MIDI thread was reading when the denial came.
  midiState->lingering[7](std::vector<std::uint8_t>{0xB0, 0x07, 0x7F});
  // The denial closes the connection but leaves the mapping in place, so the late packet is still
  // parsed, mapped and delivered like any other.
  system->update();
  const auto messages = drain(*knob);
  ASSERT_EQ(messages.size(), 1u) << "a packet read before the disconnection is delivered, not lost in freed memory";
  EXPECT_EQ(messages[0].message.value.number, 1.0);
  // Drops the kept handler while the system still exists. midiState is destroyed after the system,
  // so the handler would otherwise outlive it.
  midiState->lingering.clear();
}

TEST_F(SystemTest, releasingDisconnectsEverySourceBeforeTheClientGoes) {
  midiState->sources = {{1, "A", vexel::midi::EndpointKind::Source}, {2, "B", vexel::midi::EndpointKind::Source}};
  create();
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 2});
  system->update();
  ASSERT_EQ(midiState->connected.size(), 2u);
  // A copy of the sender taken before the release, so that it outlives the system it posts to.
  auto config = system->configSender();
  system.reset();
  EXPECT_TRUE(midiState->connected.empty());
  EXPECT_FALSE(midiState->alive);
  config.send_unchecked(config::Learn{true});  // after release: dropped, no crash
}

TEST_F(SystemTest, theMidiThreadPostsWhileUpdatesRunWithoutLossBeyondTheBound) {
  midiState->sources = {{1, "Busy", vexel::midi::EndpointKind::Source}};
  create();
  auto knob = target("/synth/transform/angle/set");  // 68
  auto pad = target("/synth/snapshotPad/saveSnapshot2");  // 85
  mapControlChange(1, 68);
  system->configSender().send_unchecked(config::AddMapping{{Output::gate(InputHandler::noteToGate(0, 9)), 85}});
  system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, 1});
  system->update();

  std::atomic<bool> done{false};
  std::thread midiThread([&] {
    // Every packet holds one control change and one note-on whose velocity alternates between 0
    // and 1, so the gate closes and opens in turn while the controller value cycles through 0 to
    // 127.
    for (int i = 0; i < 20000; ++i) {
      midiState->sendBytes(1, {0xB0, 0x01, static_cast<std::uint8_t>(i % 128), 0x90, 0x09, static_cast<std::uint8_t>(i % 2)});
    }
    done = true;
  });
  std::size_t numbers = 0;
  std::size_t gates = 0;
  int updates = 0;
  // One frame as the render loop would run it: update, then drain both queues. Draining every time
  // makes the limits hold per frame and not in total.
  const auto frame = [&] {
    system->update();
    ++updates;
    const auto frameNumbers = drain(*knob).size();
    const auto frameGates = drain(*pad).size();
    EXPECT_LE(frameNumbers, 1u);  // one Number per address and frame
    EXPECT_LE(frameGates, 100u);  // never more than the MIDI mailbox holds
    numbers += frameNumbers;
    gates += frameGates;
  };
  while (!done) frame();
  // Joining before the last frame guarantees that nothing is posted after it, so that frame sees
  // whatever was left.
  midiThread.join();
  // The MIDI thread may have sent everything while this thread was descheduled: what it left in
  // the mailbox arrives with the next frame.
  frame();
  // Only a lower bound is checked, because how many messages are merged or dropped depends on how
  // the two threads are scheduled.
  EXPECT_GT(numbers, 0u);
  EXPECT_GT(gates, 0u);
}

TEST(EndpointEvents, notificationsBecomeEventsOnlyForReadableEndpoints) {
  using vexel::midi::MidiNotification;
  // Builds a notification from its fields. Leaving out isPrivate means that the property could not
  // be read, which differs from a readable 0.
  auto make = [](MidiNotification::Type type, bool endpoint, std::optional<std::int32_t> id,
                 std::optional<std::string> name, std::optional<std::int32_t> isPrivate = {}) {
    MidiNotification n;
    n.type = type;
    n.isEndpoint = endpoint;
    n.id = id;
    n.name = std::move(name);
    n.privateValue = isPrivate;
    return n;
  };
  struct Case {
    MidiNotification notification;
    const char* expected;
  };
  // An event needs an endpoint and an id; a missing name only falls back to a placeholder. For a
  // property change the private value decides: 1 removes, 0 adds, and an unreadable one gives no
  // event.
  const Case cases[] = {
      {make(Type::ObjectAdded, true, 3, "Keys"), "added 3 Keys"},
      {make(Type::ObjectRemoved, true, 3, std::nullopt), "removed 3 Unnamed Device"},
      {make(Type::ObjectAdded, false, 3, "Device"), "none"},
      {make(Type::ObjectAdded, true, std::nullopt, "Keys"), "none"},
      {make(Type::PropertyChanged, true, 3, "Keys", 1), "removed 3 Keys"},
      {make(Type::PropertyChanged, true, 3, "Keys", 0), "added 3 Keys"},
      {make(Type::PropertyChanged, true, 3, "Keys"), "none"},
      {make(Type::Other, true, 3, "Keys"), "none"},
  };
  for (const Case& c : cases) {
    auto event = event_from_notification(c.notification);
    // A missing event is rendered as text too, so one string comparison covers the type, the id,
    // the name and the absence of an event.
    std::string text = "none";
    if (event) {
      text = std::string(event->type == MidiEndpointEvent::Type::Added ? "added " : "removed ") +
             std::to_string(event->id) + " " + event->name;
    }
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace hzx::rc
