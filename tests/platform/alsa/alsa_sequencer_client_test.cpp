// The ALSA MIDI client against a scripted sequencer: the endpoint list and its notifications while ports
// come, go and turn private under the running reader; connections asked for from another thread, made
// whenever the source is present and kept across replugging; every kind of event back as its MIDI bytes,
// SysEx split over several events and joined in one; no event read after a disconnection reaching the
// handler it took away; a teardown in the middle of a dump that does not end.
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/platform/alsa/ScriptedAlsaSequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vexel::midi {
namespace {

using testing::ScriptedAlsaSequencer;
using Bytes = std::vector<std::uint8_t>;

constexpr int kController = 20;  // a USB controller with one MIDI port
constexpr int kSynth = 24;       // a sound module: a destination only
constexpr unsigned kSource = ScriptedAlsaSequencer::kSourceCaps;
constexpr unsigned kDestination = ScriptedAlsaSequencer::kDestinationCaps;

// Recomputes the id from the names plugController() uses, so the two must change together. The
// last argument is not the port number: the synth's "Thru" is added as port 1 and is still looked
// up with 0.
std::int32_t controllerId() { return alsaEndpointId("nanoKONTROL2", "nanoKONTROL2 MIDI 1", 0); }

// What the client's reader thread delivered, read by the test thread.
class Delivered {
 public:
  void notification(const MidiNotification& notification) {
    std::lock_guard lock(mutex_);
    notifications_.push_back(notification);
  }
  // The span only views the bytes, so they are copied before the handler returns. Each call adds
  // one entry, which keeps the boundaries between packets visible to the tests.
  void packet(std::int32_t id, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    packets_[id].emplace_back(bytes.begin(), bytes.end());
  }
  // Returns a copy taken under the lock, so a test can index and iterate it while the reader goes
  // on appending. An id that has received nothing gives an empty list.
  std::vector<Bytes> packets(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    const auto found = packets_.find(id);
    return found == packets_.end() ? std::vector<Bytes>{} : found->second;
  }
  // How many notifications of that type name that endpoint.
  int count(MidiNotification::Type type, std::int32_t id, EndpointKind kind = EndpointKind::Source,
            std::optional<std::int32_t> privateValue = std::nullopt) const {
    // The private value is compared too. With the default nullopt, only notifications that carry
    // no value are counted, so a port turning private (1) and turning public again (0) are counted
    // apart.
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(notifications_.begin(), notifications_.end(), [&](const MidiNotification& n) {
      return n.type == type && n.isEndpoint && n.kind == kind && n.id == id && n.privateValue == privateValue;
    }));
  }
  std::size_t notificationCount() const {
    std::lock_guard lock(mutex_);
    return notifications_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<MidiNotification> notifications_;
  std::map<std::int32_t, std::vector<Bytes>> packets_;
};

// Holds the reader inside a handler until released.
class Gate {
 public:
  // Waiting gives the mutex up, which is what lets waitUntilEntered() and release() get in while
  // the reader is held here.
  void enterAndWait() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    // One condition variable serves both directions; each waiter has its own flag as predicate, so
    // a wake-up meant for the other side does no harm.
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  bool waitUntilEntered() {
    std::unique_lock lock(mutex_);
    // Bounded, so a handler that is not reached makes the test fail instead of hang.
    return changed_.wait_for(lock, ScriptedAlsaSequencer::kDeadline, [this] { return entered_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    // The flag stays set: a release that comes before the wait is not lost, and later entries pass
    // straight through.
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

// Keeps the order of the endpoints, so comparing the result also checks the order of the list.
std::vector<std::int32_t> idsOf(const std::vector<MidiEndpoint>& endpoints) {
  std::vector<std::int32_t> ids;
  for (const MidiEndpoint& endpoint : endpoints) ids.push_back(endpoint.id);
  return ids;
}

class AlsaSequencerClient : public ::testing::Test {
 protected:
  // Ends the client while the fixture is still whole, also when an assertion has left the test
  // early. Its callbacks write to `delivered`, which has to outlive it.
  void TearDown() override { client.reset(); }

  void start() {
    // Starts at a value other than success, so the check for 0 below shows that the factory wrote
    // it.
    int status = 1;
    client = createAlsaMidiClientOn(sequencer->open(), "Vexel", "Vexel MIDI Input",
                                    [this](const MidiNotification& n) { delivered.notification(n); }, status);
    ASSERT_TRUE(client) << "status " << status;
    ASSERT_EQ(status, 0);
  }
  void plugController() { sequencer->addPort(kController, "nanoKONTROL2", 0, "nanoKONTROL2 MIDI 1", kSource); }
  PacketHandler recordAs(std::int32_t id) {
    return [this, id](std::span<const std::uint8_t> bytes) { delivered.packet(id, bytes); };
  }
  bool subscribed(int client, int port = 0) { return sequencer->subscriptions().count({client, port}) != 0; }
  // Waits for at least `count` packets, since more may arrive before the test looks. Tests that
  // need an exact number compare the contents afterwards.
  bool waitForPackets(std::int32_t id, std::size_t count) {
    return sequencer->waitFor([&] { return delivered.packets(id).size() >= count; });
  }

  std::shared_ptr<ScriptedAlsaSequencer> sequencer = std::make_shared<ScriptedAlsaSequencer>();
  Delivered delivered;
  std::unique_ptr<MidiClient> client;
};

// The event is zeroed first because the macro fills in only the type, the length flags and the
// note data.
snd_seq_event_t noteOn(int channel, int key, int velocity) {
  snd_seq_event_t event{};
  snd_seq_ev_set_noteon(&event, channel, key, velocity);
  return event;
}

TEST_F(AlsaSequencerClient, listsOtherClientsPublicPortsAndListensToTheAnnouncePort) {
  plugController();
  sequencer->addPort(kSynth, "Synth", 0, "In", kDestination);
  sequencer->addPort(kSynth, "Synth", 1, "Thru", kSource | kDestination);
  sequencer->addPort(30, "Hidden", 0, "Hidden Out", kSource | SND_SEQ_PORT_CAP_NO_EXPORT);
  start();

  const auto sources = client->sources();
  // Asserted rather than expected because the elements are indexed below. Of the four ports added,
  // "In" is only a destination and "Hidden Out" is not exported, which leaves two.
  ASSERT_EQ(sources.size(), 2u) << "the controller and the synth's thru; not the private port, the system or us";
  EXPECT_EQ(sources[0].id, controllerId());
  EXPECT_EQ(sources[0].name, std::optional<std::string>("nanoKONTROL2 MIDI 1"));
  // "Thru" does not begin with the client's name and so gets it as a prefix, while the
  // controller's port name already contains it and stands alone.
  EXPECT_EQ(sources[1].name, std::optional<std::string>("Synth: Thru"));
  EXPECT_EQ(idsOf(client->destinations()),
            (std::vector<std::int32_t>{alsaEndpointId("Synth", "In", 0), alsaEndpointId("Synth", "Thru", 0)}));
  EXPECT_TRUE(subscribed(SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE));
  EXPECT_EQ(delivered.notificationCount(), 0u) << "ports present at the start are listed, not announced";
}

TEST_F(AlsaSequencerClient, portsComingAndGoingUnderTheReaderAreAnnouncedAndListed) {
  start();
  plugController();
  ASSERT_TRUE(sequencer->waitFor([&] { return delivered.count(MidiNotification::Type::ObjectAdded, controllerId()) == 1; }));
  // Read straight after the notification, so the list has to hold the port by the time the port is
  // announced.
  EXPECT_EQ(idsOf(client->sources()), std::vector<std::int32_t>{controllerId()});

  // A port that is both is announced once as each.
  const std::int32_t thru = alsaEndpointId("Synth", "Thru", 0);
  sequencer->addPort(kSynth, "Synth", 1, "Thru", kSource | kDestination);
  ASSERT_TRUE(sequencer->waitFor([&] {
    return delivered.count(MidiNotification::Type::ObjectAdded, thru, EndpointKind::Destination) == 1;
  }));
  // Checked without a wait of its own: this relies on the source being announced before the
  // destination that was waited for.
  EXPECT_EQ(delivered.count(MidiNotification::Type::ObjectAdded, thru, EndpointKind::Source), 1);

  sequencer->removePort(kSynth, 1);
  ASSERT_TRUE(sequencer->waitFor([&] { return delivered.count(MidiNotification::Type::ObjectRemoved, thru) == 1; }));
  EXPECT_EQ(idsOf(client->sources()), std::vector<std::int32_t>{controllerId()});
  // Only the source's removal was waited for, so the port must have left both lists by the time
  // that notification arrives.
  EXPECT_TRUE(client->destinations().empty());

  // Pulled out: only the client's exit is announced; its ports go with it.
  sequencer->removeClient(kController);
  ASSERT_TRUE(sequencer->waitFor([&] { return delivered.count(MidiNotification::Type::ObjectRemoved, controllerId()) == 1; }));
  EXPECT_TRUE(client->sources().empty());
}

TEST_F(AlsaSequencerClient, aPortTurningPrivateIsAnnouncedAndLeavesTheListAndAWantedOneConnectsOncePublic) {
  plugController();
  start();
  ASSERT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); }));
  // Withdraws the request, so that the subscription seen at the end can only come from the one
  // made while the port is private.
  ASSERT_TRUE(client->disconnectSource(controllerId()).ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return !subscribed(kController); }));

  sequencer->changePort(kController, 0, kSource | SND_SEQ_PORT_CAP_NO_EXPORT);
  ASSERT_TRUE(sequencer->waitFor([&] {
    return delivered.count(MidiNotification::Type::PropertyChanged, controllerId(), EndpointKind::Source, 1) == 1;
  }));
  EXPECT_TRUE(client->sources().empty());

  // Asked for while private (a mapping from an earlier show): wanted, connected once the port is public.
  ASSERT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
  // A subscription that must not happen cannot be waited for, so the reader is first left to catch
  // up and the state is checked then.
  ASSERT_TRUE(sequencer->waitUntilRead());
  EXPECT_FALSE(subscribed(kController)) << "a private port is not a source";
  sequencer->changePort(kController, 0, kSource);
  ASSERT_TRUE(sequencer->waitFor([&] {
    return delivered.count(MidiNotification::Type::PropertyChanged, controllerId(), EndpointKind::Source, 0) == 1;
  }));
  // A wait of its own: the notification and the subscription are separate steps, and seeing the
  // first does not prove the second.
  ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); }));
  EXPECT_EQ(idsOf(client->sources()), std::vector<std::int32_t>{controllerId()});
  // The note shows that the handler is attached again, not merely that the sequencer holds a
  // subscription.
  ASSERT_TRUE(sequencer->send(kController, 0, noteOn(0, 60, 100)));
  ASSERT_TRUE(waitForPackets(controllerId(), 1));
}

TEST_F(AlsaSequencerClient, aWantedSourceConnectsWhenItAppearsAndAgainWhenReplugged) {
  start();
  // The request comes from a thread that did not create the client, and it succeeds although the
  // source is absent.
  std::thread owner([&] { EXPECT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok()); });
  owner.join();
  ASSERT_TRUE(sequencer->waitUntilRead());
  EXPECT_FALSE(subscribed(kController));

  // The single request above serves both rounds; nothing asks again after the first unplugging.
  for (int plug = 1; plug <= 2; ++plug) {
    plugController();
    ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); })) << "plug " << plug;
    // The key differs per round, 61 and then 62, so the last packet cannot be mistaken for the one
    // before.
    ASSERT_TRUE(sequencer->send(kController, 0, noteOn(0, 60 + plug, 100)));
    ASSERT_TRUE(waitForPackets(controllerId(), static_cast<std::size_t>(plug))) << "plug " << plug;
    EXPECT_EQ(delivered.packets(controllerId()).back(), (Bytes{0x90, std::uint8_t(60 + plug), 100}));
    sequencer->removeClient(kController);
    // Notifications accumulate, so the count equals the round. Waiting here also makes sure the
    // removal was handled before the port is added again.
    ASSERT_TRUE(sequencer->waitFor([&] { return delivered.count(MidiNotification::Type::ObjectRemoved, controllerId()) == plug; }));
  }
}

TEST_F(AlsaSequencerClient, connectionsAskedForFromAnotherThreadWhileEventsFlowEndAsTheLastRequestSays) {
  plugController();
  start();
  std::atomic<bool> done{false};
  // The result of send() is ignored on purpose: it is false whenever the source happens to be
  // unsubscribed, which this test causes all the time.
  std::thread sender([&] {
    while (!done.load()) sequencer->send(kController, 0, noteOn(1, 64, 1));
  });
  std::thread owner([&] {
    for (int i = 0; i < 200; ++i) {
      EXPECT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
      EXPECT_TRUE(client->disconnectSource(controllerId()).ok());
    }
    EXPECT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
  });
  owner.join();
  // Earlier connections may already have delivered packets, so only ones beyond this count say
  // anything about the last request.
  const std::size_t before = delivered.packets(controllerId()).size();
  ASSERT_TRUE(waitForPackets(controllerId(), before + 10)) << "connected after the last request";
  // The sender has to stop before waitUntilRead() below, as the input would otherwise keep
  // filling.
  done.store(true);
  sender.join();
  ASSERT_TRUE(sequencer->waitUntilRead());
  EXPECT_TRUE(subscribed(kController));
  for (const Bytes& packet : delivered.packets(controllerId())) EXPECT_EQ(packet, (Bytes{0x91, 64, 1}));

  ASSERT_TRUE(client->disconnectSource(controllerId()).ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return !subscribed(kController); }));
}

TEST_F(AlsaSequencerClient, everyEventReachesItsHandlerAsItsMidiBytes) {
  struct Case {
    const char* what;
    std::function<void(snd_seq_event_t&)> make;  // none: the SysEx chunks below
    std::vector<Bytes> sysExChunks;
    std::vector<Bytes> packets;
  };
  // The status byte is the message type plus the channel, so a note off on channel 15 gives 0x8F.
  // Pitch bend is shifted by 8192 and split into two 7-bit halves, low one first: 0 becomes 8192,
  // sent as 0x00 0x40, and 8191 becomes 16383, sent as 0x7F 0x7F. SysEx is passed on event by
  // event, neither reassembled nor cut at 0xF7.
  const std::vector<Case> cases = {
      {"note on", [](snd_seq_event_t& e) { snd_seq_ev_set_noteon(&e, 0, 60, 127); }, {}, {{0x90, 60, 127}}},
      {"note on, velocity 0", [](snd_seq_event_t& e) { snd_seq_ev_set_noteon(&e, 3, 61, 0); }, {}, {{0x93, 61, 0}}},
      {"note off", [](snd_seq_event_t& e) { snd_seq_ev_set_noteoff(&e, 15, 0, 64); }, {}, {{0x8F, 0, 64}}},
      {"control change", [](snd_seq_event_t& e) { snd_seq_ev_set_controller(&e, 2, 7, 100); }, {}, {{0xB2, 7, 100}}},
      {"program change", [](snd_seq_event_t& e) { snd_seq_ev_set_pgmchange(&e, 9, 42); }, {}, {{0xC9, 42}}},
      {"pitch bend, lowest", [](snd_seq_event_t& e) { snd_seq_ev_set_pitchbend(&e, 0, -8192); }, {}, {{0xE0, 0x00, 0x00}}},
      {"pitch bend, centre", [](snd_seq_event_t& e) { snd_seq_ev_set_pitchbend(&e, 1, 0); }, {}, {{0xE1, 0x00, 0x40}}},
      {"pitch bend, highest", [](snd_seq_event_t& e) { snd_seq_ev_set_pitchbend(&e, 1, 8191); }, {}, {{0xE1, 0x7F, 0x7F}}},
      {"SysEx whole", nullptr, {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}},
      {"SysEx split over three events", nullptr,
       {{0xF0, 0x43, 0x10}, {0x4C, 0x00, 0x00}, {0x7E, 0x00, 0xF7}},
       {{0xF0, 0x43, 0x10}, {0x4C, 0x00, 0x00}, {0x7E, 0x00, 0xF7}}},
      {"two SysEx joined in one event", nullptr,
       {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}},
       {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7}}},
  };
  plugController();
  start();
  ASSERT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); }));

  // Packets of all cases pile up under one id; this marks where the current case's begin.
  std::size_t seen = 0;
  for (const Case& c : cases) {
    if (c.make) {
      snd_seq_event_t event{};
      c.make(event);
      ASSERT_TRUE(sequencer->send(kController, 0, event)) << c.what;
    } else {
      for (const Bytes& chunk : c.sysExChunks) ASSERT_TRUE(sequencer->sendSysEx(kController, 0, chunk)) << c.what;
    }
    ASSERT_TRUE(waitForPackets(controllerId(), seen + c.packets.size())) << c.what;
    const auto packets = delivered.packets(controllerId());
    // Compares everything after the mark, so a surplus packet that has already arrived fails the
    // case as well.
    EXPECT_EQ(std::vector<Bytes>(packets.begin() + static_cast<std::ptrdiff_t>(seen), packets.end()), c.packets) << c.what;
    seen = packets.size();
  }

  // Events of another, unconnected source and events of no MIDI meaning reach no handler.
  sequencer->addPort(kSynth, "Synth", 1, "Thru", kSource);
  snd_seq_event_t echo{};
  echo.type = SND_SEQ_EVENT_ECHO;
  // The controller is subscribed, so the echo does get through to the client, which has to drop it
  // itself.
  ASSERT_TRUE(sequencer->send(kController, 0, echo));
  ASSERT_TRUE(sequencer->waitUntilRead());
  EXPECT_EQ(delivered.packets(controllerId()).size(), seen);
  EXPECT_FALSE(sequencer->send(kSynth, 1, noteOn(0, 1, 1))) << "the synth's thru is not subscribed";
}

TEST_F(AlsaSequencerClient, noEventReadAfterADisconnectionReachesTheHandlerItTookAway) {
  plugController();
  start();
  Gate gate;
  std::atomic<int> calls{0};
  ASSERT_TRUE(client
                  ->connectSource(controllerId(),
                                  [&](std::span<const std::uint8_t> bytes) {
                                    // fetch_add returns the value before the addition, so only the
                                    // first call stops at the gate. The packet is recorded after
                                    // it, once the test lets go.
                                    if (calls.fetch_add(1) == 0) gate.enterAndWait();
                                    delivered.packet(controllerId(), bytes);
                                  })
                  .ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); }));

  // The reader is inside the handler with the first note when the disconnection comes; the notes sent
  // meanwhile are waiting in the input, read after it.
  ASSERT_TRUE(sequencer->send(kController, 0, noteOn(0, 1, 1)));
  ASSERT_TRUE(gate.waitUntilEntered());
  std::thread owner([&] { EXPECT_TRUE(client->disconnectSource(controllerId()).ok()); });
  // The join returns only if disconnectSource() does not wait for the reader, which is still held
  // in the handler.
  owner.join();
  // These sends still succeed: the reader makes and undoes subscriptions, and it is held at the
  // gate, so the source is still subscribed.
  for (int key = 2; key <= 4; ++key) ASSERT_TRUE(sequencer->send(kController, 0, noteOn(0, key, 1)));
  gate.release();

  ASSERT_TRUE(sequencer->waitUntilRead());
  EXPECT_FALSE(subscribed(kController));
  EXPECT_EQ(delivered.packets(controllerId()), (std::vector<Bytes>{{0x90, 1, 1}})) << "only the note being read when "
                                                                                     "the disconnection came";
  // Counts entries to the handler rather than recorded packets, so it shows that the three later
  // notes did not even reach it.
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(AlsaSequencerClient, teardownStopsTheReaderInTheMiddleOfADumpThatDoesNotEnd) {
  plugController();
  start();
  ASSERT_TRUE(client->connectSource(controllerId(), recordAs(controllerId())).ok());
  ASSERT_TRUE(sequencer->waitFor([&] { return subscribed(kController); }));
  ASSERT_TRUE(sequencer->sendSysEx(kController, 0, {0xF0, 0x42, 0x30}));  // the dump's head, then its body forever
  sequencer->floodSysEx(kController, 0, {0x11, 0x22, 0x33, 0x44});
  // Three packets are the head and at least two pieces of the body, so the flood is known to be
  // running when the teardown begins.
  ASSERT_TRUE(waitForPackets(controllerId(), 3));

  // Runs on another thread so that a reset that does not return can be noticed and ended.
  auto teardown = std::async(std::launch::async, [&] { client.reset(); });
  const bool returned = teardown.wait_for(ScriptedAlsaSequencer::kDeadline) == std::future_status::ready;
  if (!returned) sequencer->stopFlood();  // lets the reader run dry so the test can end
  // Needed before the checks below, which must not run while the other thread is still destroying
  // the client.
  teardown.wait();
  EXPECT_TRUE(returned) << "the reader kept draining after the client was asked to go";
  EXPECT_TRUE(sequencer->closed());
  EXPECT_FALSE(subscribed(kController)) << "the connected source is unsubscribed before the sequencer closes";
  // Taken while the flood is still on, so a reader that had survived the teardown would raise the
  // count.
  const std::size_t count = delivered.packets(controllerId()).size();
  sequencer->stopFlood();
  EXPECT_EQ(delivered.packets(controllerId()).size(), count) << "no packet after the teardown returned";
}

TEST_F(AlsaSequencerClient, aSequencerWithoutTheAnnouncePortGivesNoClientAndIsClosed) {
  sequencer->removeClient(SND_SEQ_CLIENT_SYSTEM);
  int status = 0;
  auto made = createAlsaMidiClientOn(sequencer->open(), "Vexel", "Vexel MIDI Input", nullptr, status);
  EXPECT_FALSE(made);
  EXPECT_EQ(status, -ENXIO);
  // The factory takes over the opened sequencer even when it fails, and closes it before returning
  // no client.
  EXPECT_TRUE(sequencer->closed());
}

}  // namespace
}  // namespace vexel::midi
