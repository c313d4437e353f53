/*
 * Plays the system's ALSA sequencer in memory, with a test on one side and a MIDI client on the
 * other. The client's calls arrive through a Handle and the test's directly, and one mutex guards
 * the state they share. Sent and announced events are queued only while their source port is
 * subscribed; queuing raises an eventfd the client polls, and the client reads until -EAGAIN,
 * which lowers it again. Client calls that change or read the input, and each queued event, also
 * advance a generation counter, which wakes the test's waits.
 */
#include "tests/platform/alsa/ScriptedAlsaSequencer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vexel::midi::testing {

// What the client holds: the calls of one open handle, forwarded to the scripted world.
class ScriptedAlsaSequencer::Handle final : public AlsaSequencer {
 public:
  // Sharing ownership keeps the world alive as long as the client holds its handle, even if the
  // test lets go first.
  explicit Handle(std::shared_ptr<ScriptedAlsaSequencer> world) : world_(std::move(world)) {}
  // Only marks the world as closed; the descriptor stays open until the world itself is destroyed.
  ~Handle() override { world_->close(); }

  int setClientName(const char* name) override { return world_->setClientName(name); }
  int createSimplePort(const char* name, unsigned caps, unsigned) override {
    return world_->createSimplePort(name, caps);
  }
  int clientId() override { return kOwnClient; }
  int connectFrom(int myPort, int client, int port) override { return world_->connectFrom(myPort, client, port); }
  int disconnectFrom(int myPort, int client, int port) override {
    return world_->disconnectFrom(myPort, client, port);
  }
  int queryNextClient(snd_seq_client_info_t* info) override { return world_->queryNextClient(info); }
  int queryNextPort(snd_seq_port_info_t* info) override { return world_->queryNextPort(info); }
  int getAnyClientInfo(int client, snd_seq_client_info_t* info) override {
    return world_->getAnyClientInfo(client, info);
  }
  int getAnyPortInfo(int client, int port, snd_seq_port_info_t* info) override {
    return world_->getAnyPortInfo(client, port, info);
  }
  int pollDescriptorsCount(short) override { return 1; }
  int pollDescriptors(pollfd* fds, unsigned space, short events) override {
    if (space < 1) return 0;
    // Needs no lock: the descriptor is set once in the constructor and keeps its value.
    fds[0] = pollfd{world_->readable_fd_, events, 0};
    return 1;
  }
  int eventInput(snd_seq_event_t** event) override { return world_->eventInput(event); }

 private:
  std::shared_ptr<ScriptedAlsaSequencer> world_;
};

ScriptedAlsaSequencer::ScriptedAlsaSequencer() {
  // Non-blocking, because eventInput reads it with the mutex held and must not get stuck there.
  readable_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (readable_fd_ < 0) throw std::runtime_error("eventfd failed");
  clients_[SND_SEQ_CLIENT_SYSTEM].name = "System";
  clients_[SND_SEQ_CLIENT_SYSTEM].ports[SND_SEQ_PORT_SYSTEM_TIMER] = Port{"Timer", kSourceCaps | kDestinationCaps};
  clients_[SND_SEQ_CLIENT_SYSTEM].ports[SND_SEQ_PORT_SYSTEM_ANNOUNCE] = Port{"Announce", kSourceCaps};
}

ScriptedAlsaSequencer::~ScriptedAlsaSequencer() { ::close(readable_fd_); }

// shared_from_this() requires that a shared_ptr already owns this object; otherwise it throws
// std::bad_weak_ptr.
std::unique_ptr<AlsaSequencer> ScriptedAlsaSequencer::open() { return std::make_unique<Handle>(shared_from_this()); }

void ScriptedAlsaSequencer::addPort(int client, const std::string& clientName, int port, const std::string& portName,
                                    unsigned caps) {
  std::lock_guard lock(mutex_);
  // Creates the client with its first port. For a known client this sets the name again, and a
  // port with the same number is replaced.
  clients_[client].name = clientName;
  clients_[client].ports[port] = Port{portName, caps};
  announce(SND_SEQ_EVENT_PORT_START, client, port);
}

void ScriptedAlsaSequencer::changePort(int client, int port, unsigned caps) {
  std::lock_guard lock(mutex_);
  // at() throws for an unknown client or port, before anything is announced. A subscription
  // already made stays, even if the new capabilities would not allow it.
  clients_.at(client).ports.at(port).caps = caps;
  announce(SND_SEQ_EVENT_PORT_CHANGE, client, port);
}

void ScriptedAlsaSequencer::removePort(int client, int port) {
  std::lock_guard lock(mutex_);
  clients_.at(client).ports.erase(port);
  // Without this, send() would go on accepting events from a port that no longer exists.
  subscriptions_.erase({client, port});
  announce(SND_SEQ_EVENT_PORT_EXIT, client, port);
}

void ScriptedAlsaSequencer::removeClient(int client) {
  std::lock_guard lock(mutex_);
  // Has to run before the client is erased, since it walks that client's ports.
  for (const auto& [port, info] : clients_.at(client).ports) subscriptions_.erase({client, port});
  clients_.erase(client);
  announce(SND_SEQ_EVENT_CLIENT_EXIT, client, 0);
}

bool ScriptedAlsaSequencer::send(int client, int port, snd_seq_event_t event) {
  std::lock_guard lock(mutex_);
  if (!subscriptions_.count({client, port})) return false;
  // Addresses in ALSA events are single bytes, hence the casts.
  event.source.client = static_cast<unsigned char>(client);
  event.source.port = static_cast<unsigned char>(port);
  event.dest.client = kOwnClient;
  event.dest.port = static_cast<unsigned char>(own_port_);
  queue(Event{event, {}});
  return true;
}

bool ScriptedAlsaSequencer::sendSysEx(int client, int port, std::vector<std::uint8_t> bytes) {
  snd_seq_event_t event{};
  snd_seq_ev_set_sysex(&event, 0, nullptr);  // the bytes are pointed at when the event is read
  std::lock_guard lock(mutex_);
  if (!subscriptions_.count({client, port})) return false;
  event.source.client = static_cast<unsigned char>(client);
  event.source.port = static_cast<unsigned char>(port);
  // The queued event takes over the bytes, so they live until the client has read them.
  queue(Event{event, std::move(bytes)});
  return true;
}

void ScriptedAlsaSequencer::floodSysEx(int client, int port, std::vector<std::uint8_t> bytes) {
  // Unlike send(), this does not look at subscriptions: the flood reaches the input either way.
  std::lock_guard lock(mutex_);
  flood_ = Event{};
  snd_seq_ev_set_sysex(&flood_.event, 0, nullptr);
  flood_.event.source.client = static_cast<unsigned char>(client);
  flood_.event.source.port = static_cast<unsigned char>(port);
  flood_.data = std::move(bytes);
  flooding_ = true;
  drained_ = false;
  signalReadable();
}

void ScriptedAlsaSequencer::stopFlood() {
  std::lock_guard lock(mutex_);
  // The descriptor stays readable until the client next finds the queue empty; that read lowers
  // it.
  flooding_ = false;
}

std::set<ScriptedAlsaSequencer::Address> ScriptedAlsaSequencer::subscriptions() const {
  std::lock_guard lock(mutex_);
  return subscriptions_;
}

bool ScriptedAlsaSequencer::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

int ScriptedAlsaSequencer::eventReads() const {
  std::lock_guard lock(mutex_);
  return event_reads_;
}

bool ScriptedAlsaSequencer::waitFor(const std::function<bool()>& condition) {
  // The condition may ask the sequencer itself: it is checked without the lock held, and a call the
  // client makes meanwhile counts as a change.
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      // Noted before the condition is checked, so a change during the check is not lost. If 7 is
      // seen and a call makes it 8 meanwhile, the wait below returns at once and the condition is
      // checked again.
      seen = generation_;
    }
    if (condition()) return true;
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) {
      // The condition may call methods that lock this mutex, which is not recursive, so it has to
      // be released before the last check.
      lock.unlock();
      return condition();
    }
  }
}

bool ScriptedAlsaSequencer::waitUntilRead() {
  std::unique_lock lock(mutex_);
  // An empty queue alone is not enough: the client may still be working on the last event.
  // drained_ is set only when it comes back for more and gets nothing.
  return changed_.wait_for(lock, kDeadline, [this] { return drained_ && input_.empty(); });
}

void ScriptedAlsaSequencer::announce(unsigned char type, int client, int port) {
  if (!subscriptions_.count({SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE})) return;
  Event event;
  event.event.type = type;
  snd_seq_ev_set_fixed(&event.event);
  event.event.source.client = SND_SEQ_CLIENT_SYSTEM;
  event.event.source.port = SND_SEQ_PORT_SYSTEM_ANNOUNCE;
  // The event's source is the announce port; the client or port it is about travels in the data.
  event.event.data.addr.client = static_cast<unsigned char>(client);
  event.event.data.addr.port = static_cast<unsigned char>(port);
  queue(std::move(event));
}

void ScriptedAlsaSequencer::queue(Event event) {
  input_.push_back(std::move(event));
  drained_ = false;
  signalReadable();
  changed();
}

void ScriptedAlsaSequencer::signalReadable() {
  // One write is enough until the client drains the input, so the eventfd's counter is either 0 or
  // 1.
  if (readable_) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(readable_fd_, &one, sizeof one);
  readable_ = true;
}

void ScriptedAlsaSequencer::changed() {
  ++generation_;
  changed_.notify_all();
}

int ScriptedAlsaSequencer::setClientName(const char* name) {
  std::lock_guard lock(mutex_);
  // Enters the client into the same map as the others, so its own queries list it too.
  clients_[kOwnClient].name = name;
  changed();
  return 0;
}

int ScriptedAlsaSequencer::createSimplePort(const char* name, unsigned caps) {
  std::lock_guard lock(mutex_);
  // The client has a single port, number 0. Until this call own_port_ is -1, so connecting to port
  // 0 is refused.
  own_port_ = 0;
  clients_[kOwnClient].ports[own_port_] = Port{name, caps};
  changed();
  return own_port_;
}

int ScriptedAlsaSequencer::connectFrom(int myPort, int client, int port) {
  std::lock_guard lock(mutex_);
  // Counted before the checks, so refused attempts wake a waiting test too. It cannot look at the
  // state until this call releases the mutex.
  changed();
  if (myPort != own_port_) return -EINVAL;
  const auto found = clients_.find(client);
  if (found == clients_.end() || !found->second.ports.count(port)) return -ENXIO;
  if ((found->second.ports.at(port).caps & SND_SEQ_PORT_CAP_SUBS_READ) == 0) return -EPERM;
  // insert() reports false in `second` if the address is already there, so subscribing twice gives
  // -EBUSY and changes nothing.
  if (!subscriptions_.insert({client, port}).second) return -EBUSY;
  return 0;
}

int ScriptedAlsaSequencer::disconnectFrom(int myPort, int client, int port) {
  std::lock_guard lock(mutex_);
  changed();
  if (myPort != own_port_) return -EINVAL;
  return subscriptions_.erase({client, port}) != 0 ? 0 : -ENOENT;
}

int ScriptedAlsaSequencer::queryNextClient(snd_seq_client_info_t* info) {
  std::lock_guard lock(mutex_);
  // Finds the lowest number above the one in `info`, so gaps are skipped. A walk starting at -1
  // looks from 0 and gets the system client first.
  const auto next = clients_.lower_bound(snd_seq_client_info_get_client(info) + 1);
  if (next == clients_.end()) return -ENOENT;
  snd_seq_client_info_set_client(info, next->first);
  snd_seq_client_info_set_name(info, next->second.name.c_str());
  return 0;
}

int ScriptedAlsaSequencer::queryNextPort(snd_seq_port_info_t* info) {
  std::lock_guard lock(mutex_);
  // The caller has to set the client in `info` before the walk; only the port fields are filled in
  // here.
  const auto client = clients_.find(snd_seq_port_info_get_client(info));
  if (client == clients_.end()) return -ENOENT;
  // The port is one byte: the -1 that starts the walk reads as 255, and the next port after it is 0.
  const auto next = client->second.ports.lower_bound((snd_seq_port_info_get_port(info) + 1) & 0xFF);
  if (next == client->second.ports.end()) return -ENOENT;
  snd_seq_port_info_set_port(info, next->first);
  snd_seq_port_info_set_name(info, next->second.name.c_str());
  snd_seq_port_info_set_capability(info, next->second.caps);
  return 0;
}

int ScriptedAlsaSequencer::getAnyClientInfo(int client, snd_seq_client_info_t* info) {
  std::lock_guard lock(mutex_);
  const auto found = clients_.find(client);
  if (found == clients_.end()) return -ENOENT;
  snd_seq_client_info_set_client(info, client);
  snd_seq_client_info_set_name(info, found->second.name.c_str());
  return 0;
}

int ScriptedAlsaSequencer::getAnyPortInfo(int client, int port, snd_seq_port_info_t* info) {
  std::lock_guard lock(mutex_);
  const auto found = clients_.find(client);
  if (found == clients_.end() || !found->second.ports.count(port)) return -ENOENT;
  const Port& known = found->second.ports.at(port);
  snd_seq_port_info_set_client(info, client);
  snd_seq_port_info_set_port(info, port);
  snd_seq_port_info_set_name(info, known.name.c_str());
  snd_seq_port_info_set_capability(info, known.caps);
  return 0;
}

int ScriptedAlsaSequencer::eventInput(snd_seq_event_t** event) {
  std::lock_guard lock(mutex_);
  // Counts reads that find nothing as well.
  ++event_reads_;
  changed();
  if (!flooding_ && input_.empty()) {
    // The descriptor stops being readable with the input, as the kernel's does.
    std::uint64_t count = 0;
    // Reading an eventfd resets its counter to 0, which ends its readability until the next write.
    if (readable_) [[maybe_unused]] auto read = ::read(readable_fd_, &count, sizeof count);
    readable_ = false;
    drained_ = true;
    *event = nullptr;
    return -EAGAIN;
  }
  if (flooding_) {
    // A copy, so the next read can hand out the same chunk again. Queued events wait until the
    // flood stops.
    current_ = flood_;
  } else {
    current_ = std::move(input_.front());
    input_.pop_front();
  }
  if (!current_.data.empty()) {
    current_.event.data.ext.len = static_cast<unsigned>(current_.data.size());
    // Set only now, because the pointer has to refer to the bytes held by current_; it stays valid
    // until the next read replaces them.
    current_.event.data.ext.ptr = current_.data.data();
  }
  *event = &current_.event;
  // The number of events still queued. 0 also means an event was handed out; only a negative
  // result means there was none.
  return static_cast<int>(input_.size());
}

void ScriptedAlsaSequencer::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed();
}

}  // namespace vexel::midi::testing
