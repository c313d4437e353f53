/*
 * Tracks the ports of other ALSA clients and delivers MIDI bytes from the sources asked for.
 * createAlsaMidiClientOn makes the input port and subscribes it to announcements before the
 * constructor scans the ports and starts the reader thread. From then on connect and disconnect
 * calls travel through a queue, with an eventfd to wake the reader, while announcements update
 * ports_ and other events go through handleMidi to a handler. wanted_ holds what was asked for and
 * connected_ what is subscribed now, so a source that vanishes and returns with the same id is
 * subscribed again.
 */
#include "platform/alsa/AlsaMidiClient.h"

#include "platform/alsa/AlsaSequencer.h"

#include <alsa/asoundlib.h>
#include <concurrentqueue.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vexel::midi {
namespace {

// Capabilities are seen from the port's own side: one we can read from and subscribe to is a
// source for us, one we can write to is a destination. Both bits are required.
constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Packs an address into one key, client in the high half: client 20, port 1 gives 20 * 65536 + 1 =
// 1310721. Keys therefore sort by client, then by port.
std::uint32_t addressKey(int client, int port) {
  return (static_cast<std::uint32_t>(client) << 16) | (static_cast<std::uint32_t>(port) & 0xFFFF);
}

// What we know of one port of another client; kept so that a port that exits can still be named.
struct KnownPort {
  int client = 0;
  int port = 0;
  std::int32_t id = 0;
  std::string name;
  unsigned caps = 0;

  bool isSource() const { return (caps & kSourceCaps) == kSourceCaps && !isPrivate(); }
  bool isDestination() const { return (caps & kDestinationCaps) == kDestinationCaps && !isPrivate(); }
  bool isPrivate() const { return (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0; }
};

// Two threads meet here: the owner, which lists endpoints and posts requests, and the reader,
// which does the sequencer work between construction and destruction. Notifications and packet
// handlers are called on the reader thread.
class AlsaMidiClient final : public MidiClient {
 public:
  AlsaMidiClient(std::unique_ptr<AlsaSequencer> sequencer, int ownClient, int inputPort, int wakeFd,
                 NotificationHandler notifications)
      : seq_(std::move(sequencer)), own_client_(ownClient), input_port_(inputPort), wake_fd_(wakeFd),
        notifications_(std::move(notifications)) {
    // If this fails decoder_ stays null, and handleMidi then passes on SysEx only.
    snd_midi_event_new(4096, &decoder_);
    if (decoder_ != nullptr) snd_midi_event_no_status(decoder_, 1);  // every message with its status byte
    std::lock_guard lock(mutex_);
    // The announce port is already subscribed, so a port that starts during the scan also arrives
    // later as an event and rewrites the entry under the same key.
    scanPorts();
    reader_ = std::thread([this] { readLoop(); });
  }

  ~AlsaMidiClient() override {
    // Set before the wake, so that the reader, once out of poll, sees it and returns. After the
    // join this thread has the sequencer and both connection maps to itself.
    stopping_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
    if (reader_.joinable()) reader_.join();
    Request dropped;
    // Requests the reader did not get to are discarded unapplied.
    while (requests_.try_dequeue(dropped)) {
    }
    std::lock_guard lock(mutex_);
    for (auto& [key, entry] : connected_) {
      seq_->disconnectFrom(input_port_, entry.client, entry.port);
    }
    connected_.clear();
    if (decoder_ != nullptr) snd_midi_event_free(decoder_);
    // Closes the handle, so it comes after the disconnections above, which still use it.
    seq_.reset();
    ::close(wake_fd_);
  }

  std::vector<MidiEndpoint> sources() override { return endpoints(EndpointKind::Source); }
  std::vector<MidiEndpoint> destinations() override { return endpoints(EndpointKind::Destination); }

  // Both only queue the change for the reader thread and wake it: the caller (the remote control's
  // frame update) never waits on a packet being decoded.
  MidiResult connectSource(std::int32_t id, PacketHandler handler) override {
    post(Request{Request::Kind::Connect, id, std::move(handler)});
    return MidiResult::success();
  }

  MidiResult disconnectSource(std::int32_t id) override {
    post(Request{Request::Kind::Disconnect, id, {}});
    return MidiResult::success();
  }

 private:
  struct Request {
    enum class Kind : std::uint8_t { Connect, Disconnect };
    Kind kind = Kind::Connect;
    std::int32_t id = 0;
    PacketHandler handler;
  };

  void post(Request request) {
    // Queued before the wake: the other way round, the reader could wake, find nothing and sleep
    // again with the request waiting. The queue keeps order per producing thread, so a connect and
    // a later disconnect of one id stay in order when the same thread posts them.
    requests_.enqueue(std::move(request));
    const std::uint64_t one = 1;
    // The result can be ignored: a full counter refuses the write, but it is then already readable
    // and wakes the reader.
    [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
  }

  // Reader thread, woken: the queued connections and disconnections, in order.
  void applyRequests() {
    std::uint64_t wakes = 0;
    // One read resets the counter however many wakes it holds. The descriptor does not block, so
    // this also returns at once when poll woke for the sequencer alone.
    [[maybe_unused]] auto read = ::read(wake_fd_, &wakes, sizeof wakes);
    applyQueuedRequests();
  }

  // Reader thread: also between two events, so that no event read after a disconnection was asked for
  // reaches the handler it took away (the wake stays counted and finds the queue empty).
  void applyQueuedRequests() {
    Request request;
    while (requests_.try_dequeue(request)) {
      if (request.kind == Request::Kind::Connect) {
        // Recorded even when the source is absent; a second connect for the same id replaces the
        // handler.
        wanted_[request.id] = std::move(request.handler);
        connectWanted(request.id);
      } else {
        wanted_.erase(request.id);
        // connected_ is keyed by address, so the id has to be searched for. The entry goes even if
        // ALSA reports an error, which stops delivery, and the loop must end there because erase
        // invalidates the iterator.
        for (auto it = connected_.begin(); it != connected_.end(); ++it) {
          if (it->second.id != request.id) continue;
          const int err = seq_->disconnectFrom(input_port_, it->second.client, it->second.port);
          if (err < 0) spdlog::warn("MIDI source {} could not be disconnected (ALSA error {})", request.id, err);
          connected_.erase(it);
          break;
        }
      }
    }
  }

  // Reader thread: subscribes a wanted source when it is present (now, or when its port appears).
  void connectWanted(std::int32_t id) {
    auto wanted = wanted_.find(id);
    if (wanted == wanted_.end()) return;
    // Read without the lock, since the reader is the only thread that changes ports_. The pointer
    // stays good because nothing below alters the map.
    const KnownPort* port = findSource(id);
    if (port == nullptr) return;  // connects when the source appears
    const std::uint32_t key = addressKey(port->client, port->port);
    auto existing = connected_.find(key);
    if (existing != connected_.end()) {
      // Already subscribed: only the handler changes.
      existing->second.handler = wanted->second;
      return;
    }
    const int err = seq_->connectFrom(input_port_, port->client, port->port);
    if (err < 0) {
      spdlog::warn("MIDI source {} could not be connected (ALSA error {})", id, err);
      // The id stays in wanted_. The next try comes with another connect request, or when the port
      // starts or changes.
      return;
    }
    connected_.emplace(key, Connection{port->client, port->port, id, wanted->second});
  }
  struct Connection {
    int client;
    int port;
    std::int32_t id;
    PacketHandler handler;
  };

  std::vector<MidiEndpoint> endpoints(EndpointKind kind) {
    // Called by the owner thread, so the reader must not change the map meanwhile. The result is a
    // copy and may be out of date once the lock is released.
    std::lock_guard lock(mutex_);
    std::vector<MidiEndpoint> found;
    for (const auto& [key, port] : ports_) {
      const bool wanted = kind == EndpointKind::Source ? port.isSource() : port.isDestination();
      if (wanted) found.push_back(MidiEndpoint{port.id, port.name, kind});
    }
    return found;
  }

  const KnownPort* findSource(std::int32_t id) const {
    for (const auto& [key, port] : ports_) {
      if (port.id == id && port.isSource()) return &port;
    }
    return nullptr;
  }

  // Reads one port of another client; none for our own client and the system client.
  std::optional<KnownPort> readPort(int client, int port) {
    if (client == own_client_ || client == SND_SEQ_CLIENT_SYSTEM) return std::nullopt;
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // The port may be gone by the time its announcement is read; the caller then drops the event.
    if (seq_->getAnyClientInfo(client, clientInfo) < 0) return std::nullopt;
    if (seq_->getAnyPortInfo(client, port, portInfo) < 0) return std::nullopt;
    return describe(clientInfo, portInfo);
  }

  // Builds the record for a port and picks an id no other known port has. Two ports with the same
  // client and port names get occurrence 0 and 1 in the order they are met. ports_ must hold the
  // ports met so far, which is why scanPorts stores each one before describing the next.
  KnownPort describe(const snd_seq_client_info_t* clientInfo, const snd_seq_port_info_t* portInfo) {
    KnownPort known;
    known.client = snd_seq_port_info_get_client(portInfo);
    known.port = snd_seq_port_info_get_port(portInfo);
    // The alsa-lib getter takes a non-const pointer, though it only reads.
    const char* clientName = snd_seq_client_info_get_name(const_cast<snd_seq_client_info_t*>(clientInfo));
    const char* portName = snd_seq_port_info_get_name(portInfo);
    const std::string client = clientName != nullptr ? clientName : "";
    const std::string port = portName != nullptr ? portName : "";
    known.name = alsaEndpointName(client, port);
    known.caps = snd_seq_port_info_get_capability(portInfo);
    int occurrence = 0;
    std::int32_t id = alsaEndpointId(client, port, occurrence);
    const std::uint32_t key = addressKey(known.client, known.port);
    for (bool clash = true; clash;) {
      clash = false;
      for (const auto& [otherKey, other] : ports_) {
        // A port read again must not clash with its own old entry, hence the key test. After a
        // clash the search restarts, as the new id may equal one already passed.
        if (otherKey != key && other.id == id) {
          id = alsaEndpointId(client, port, ++occurrence);
          clash = true;
          break;
        }
      }
    }
    known.id = id;
    return known;
  }

  void scanPorts() {
    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // Both walks start from -1, and each query moves the info on to the next client or port until
    // it answers a negative value.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (seq_->queryNextClient(clientInfo) >= 0) {
      const int client = snd_seq_client_info_get_client(clientInfo);
      if (client == own_client_ || client == SND_SEQ_CLIENT_SYSTEM) continue;
      snd_seq_port_info_set_client(portInfo, client);
      snd_seq_port_info_set_port(portInfo, -1);
      while (seq_->queryNextPort(portInfo) >= 0) {
        KnownPort known = describe(clientInfo, portInfo);
        ports_[addressKey(known.client, known.port)] = known;
      }
    }
  }

  void notify(MidiNotification::Type type, const KnownPort& port, std::optional<std::int32_t> privateValue = {}) {
    if (!notifications_) return;
    // Tests the raw capabilities instead of isSource and isDestination, which are false for
    // private ports: a port that has just turned private must still be reported. A port that is
    // both source and destination gives two notifications.
    const bool source = (port.caps & kSourceCaps) == kSourceCaps;
    const bool destination = (port.caps & kDestinationCaps) == kDestinationCaps;
    for (EndpointKind kind : {EndpointKind::Source, EndpointKind::Destination}) {
      if ((kind == EndpointKind::Source && !source) || (kind == EndpointKind::Destination && !destination)) continue;
      MidiNotification notification;
      notification.type = type;
      notification.isEndpoint = true;
      notification.kind = kind;
      notification.id = port.id;
      notification.name = port.name;
      notification.privateValue = privateValue;
      notifications_(notification);
    }
  }

  // Keeps ports_ and connected_ in step with the system. The lock covers only the changes to
  // ports_ and is released before notify, so a notification handler can list endpoints without
  // deadlocking on mutex_.
  void handleAnnounce(const snd_seq_event_t& event) {
    const int client = event.data.addr.client;
    const int port = event.data.addr.port;
    const std::uint32_t key = addressKey(client, port);
    switch (event.type) {
      case SND_SEQ_EVENT_PORT_START: {
        auto known = readPort(client, port);
        if (!known) return;
        {
          std::lock_guard lock(mutex_);
          ports_[key] = *known;
        }
        // Subscribes before announcing the port, and after storing it, because connectWanted looks
        // it up in ports_.
        connectWanted(known->id);
        if (!known->isPrivate()) notify(MidiNotification::Type::ObjectAdded, *known);
        return;
      }
      case SND_SEQ_EVENT_PORT_EXIT: {
        auto found = ports_.find(key);
        // Also the way out for our own ports and the system client's, which are never entered.
        if (found == ports_.end()) return;
        // Copied because the erase destroys the entry the notification needs.
        const KnownPort gone = found->second;
        {
          std::lock_guard lock(mutex_);
          ports_.erase(found);
        }
        // ALSA drops the subscription together with the port, so no disconnect call is made.
        // wanted_ is kept for the port's return.
        connected_.erase(key);
        if (!gone.isPrivate()) notify(MidiNotification::Type::ObjectRemoved, gone);
        return;
      }
      case SND_SEQ_EVENT_CLIENT_EXIT: {
        // Ports whose own exit was not announced go with their client.
        for (auto it = ports_.begin(); it != ports_.end();) {
          if (it->second.client != client) {
            ++it;
            continue;
          }
          const KnownPort gone = it->second;
          connected_.erase(it->first);
          {
            std::lock_guard lock(mutex_);
            it = ports_.erase(it);
          }
          if (!gone.isPrivate()) notify(MidiNotification::Type::ObjectRemoved, gone);
        }
        return;
      }
      case SND_SEQ_EVENT_PORT_CHANGE: {
        auto known = readPort(client, port);
        if (!known) return;
        const auto previous = ports_.find(key);
        // Worked out before the assignment below, which overwrites the entry that previous points
        // to.
        const bool wasPrivate = previous != ports_.end() && previous->second.isPrivate();
        {
          std::lock_guard lock(mutex_);
          ports_[key] = *known;
        }
        // A wanted source that was private when it was asked for connects once it is public.
        if (!known->isPrivate()) connectWanted(known->id);
        // Only a change of visibility, or a port not known before, is reported; a rename alone
        // updates ports_ silently. The end iterator of a map survives insertion, so the comparison
        // still tells whether the port was new.
        if (previous == ports_.end() || wasPrivate != known->isPrivate()) {
          notify(MidiNotification::Type::PropertyChanged, *known, known->isPrivate() ? 1 : 0);
        }
        return;
      }
      default:
        return;
    }
  }

  // Finds the handler by the sender's address; events from senders not in connected_ are dropped.
  // A handler that asks for its own disconnection only queues it, so its entry outlives the call.
  void handleMidi(const snd_seq_event_t& event) {
    auto connection = connected_.find(addressKey(event.source.client, event.source.port));
    if (connection == connected_.end() || !connection->second.handler) return;
    if (event.type == SND_SEQ_EVENT_SYSEX) {
      // The bytes belong to the event and last until the next eventInput, so a handler has to copy
      // what it wants to keep.
      const auto* bytes = static_cast<const std::uint8_t*>(event.data.ext.ptr);
      connection->second.handler(std::span<const std::uint8_t>(bytes, event.data.ext.len));
      return;
    }
    if (decoder_ == nullptr) return;
    unsigned char bytes[16];
    const long count = snd_midi_event_decode(decoder_, bytes, sizeof bytes, &event);
    // Events with no MIDI byte form give a negative count and are skipped.
    if (count <= 0) return;
    connection->second.handler(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)));
  }

  // Reader thread. Handlers run here without any lock held: nothing the owner thread calls waits on them.
  // Stops between two events once the client is going, however many are still waiting: a controller that
  // keeps sending (a SysEx dump, a flood) must not hold up the owner's teardown.
  void drainEvents() {
    for (;;) {
      if (stopping_.load()) return;
      applyQueuedRequests();
      snd_seq_event_t* event = nullptr;
      const int result = seq_->eventInput(&event);
      if (result == -ENOSPC) continue;  // the input buffer overran: events were lost, read on
      // Normally -EAGAIN: nothing is waiting, and the reader goes back to poll.
      if (result < 0 || event == nullptr) break;
      // Announcements and MIDI share the one input port; the sender's address tells them apart.
      if (event->source.client == SND_SEQ_CLIENT_SYSTEM && event->source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE) {
        handleAnnounce(*event);
      } else {
        handleMidi(*event);
      }
    }
  }

  void readLoop() {
    const int count = seq_->pollDescriptorsCount(POLLIN);
    // Slot 0 is the wake descriptor and the sequencer's follow, so a count of 2 gives 3 slots.
    // With no timeout on poll, the wake is what gets a quiet reader out.
    std::vector<pollfd> fds(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    fds[0] = pollfd{wake_fd_, POLLIN, 0};
    if (count > 0) seq_->pollDescriptors(fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    while (!stopping_.load()) {
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        // A poll that keeps failing would spin this thread at full speed for the rest of the show.
        spdlog::error("MIDI input stopped: waiting on the ALSA sequencer failed (errno {})", errno);
        return;
      }
      if (stopping_.load()) return;
      applyRequests();
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if ((fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
          // The sequencer went away (module unloaded, device gone): it would report readiness forever.
          spdlog::error("MIDI input stopped: the ALSA sequencer reported an error (revents {:#x})",
                        static_cast<unsigned>(fds[i].revents));
          return;
        }
      }
      // Reads until nothing is left, because alsa-lib may have fetched several events into its own
      // buffer, where poll does not see them.
      drainEvents();
    }
  }

  std::unique_ptr<AlsaSequencer> seq_;
  int own_client_;
  int input_port_;
  int wake_fd_;
  NotificationHandler notifications_;
  snd_midi_event_t* decoder_ = nullptr;
  // Guards ports_, which the reader thread changes and the owner thread lists. The sequencer handle,
  // connected_ and wanted_ belong to the reader thread alone (and to the constructor and destructor,
  // outside its life).
  std::mutex mutex_;
  std::map<std::uint32_t, KnownPort> ports_;
  std::unordered_map<std::uint32_t, Connection> connected_;
  std::unordered_map<std::int32_t, PacketHandler> wanted_;  // by endpoint id: connected whenever present
  moodycamel::ConcurrentQueue<Request> requests_;
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace

// The newline mixed in after each part keeps the boundaries: "ab" with "c" hashes other input than
// "a" with "bc". Unsigned arithmetic wraps by definition, and the final mask makes the id
// non-negative.
std::int32_t alsaEndpointId(const std::string& clientName, const std::string& portName, int occurrence) {
  std::uint32_t hash = 2166136261u;
  const auto mix = [&](const std::string& text) {
    for (unsigned char byte : text) {
      hash ^= byte;
      hash *= 16777619u;
    }
    hash ^= '\n';
    hash *= 16777619u;
  };
  mix(clientName);
  mix(portName);
  mix(std::to_string(occurrence));
  return static_cast<std::int32_t>(hash & 0x7FFFFFFFu);
}

std::string alsaEndpointName(const std::string& clientName, const std::string& portName) {
  if (portName.empty()) return clientName;
  // "Pad" with "Pad MIDI 1" gives "Pad MIDI 1"; "Synth" with "Out" gives "Synth: Out".
  if (clientName.empty() || portName.rfind(clientName, 0) == 0) return portName;
  return clientName + ": " + portName;
}

std::unique_ptr<MidiClient> createAlsaMidiClient(const std::string& clientName, const std::string& inputPortName,
                                                 NotificationHandler notifications, int& status) {
  auto sequencer = openAlsaSequencer(status);
  if (!sequencer) return nullptr;
  return createAlsaMidiClientOn(std::move(sequencer), clientName, inputPortName, std::move(notifications), status);
}

std::unique_ptr<MidiClient> createAlsaMidiClientOn(std::unique_ptr<AlsaSequencer> sequencer,
                                                   const std::string& clientName, const std::string& inputPortName,
                                                   NotificationHandler notifications, int& status) {
  // On failure the sequencer goes with this scope, which closes it.
  const auto fail = [&](int err) -> std::unique_ptr<MidiClient> {
    // Makes sure a null result comes with a negative status.
    status = err < 0 ? err : -1;
    return nullptr;
  };
  if (int err = sequencer->setClientName(clientName.c_str()); err < 0) return fail(err);
  const int port = sequencer->createSimplePort(inputPortName.c_str(),
                                               SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) return fail(port);
  // Needs the port made above, and comes before the client is built so that no port start is
  // missed between scan and subscription.
  if (int err = sequencer->connectFrom(port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE); err < 0) {
    return fail(err);
  }
  const int ownClient = sequencer->clientId();
  if (ownClient < 0) return fail(ownClient);
  // Non-blocking because the reader reads it after every poll, whether or not it was signalled.
  // The client takes it over and closes it.
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) return fail(-errno);
  status = 0;
  return std::make_unique<AlsaMidiClient>(std::move(sequencer), ownClient, port, wakeFd, std::move(notifications));
}

}  // namespace vexel::midi
