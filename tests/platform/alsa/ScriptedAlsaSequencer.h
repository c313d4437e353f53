// A sequencer the tests script, behind the same calls the MIDI client makes on the system's: a world of
// clients and ports the test changes while the client's reader runs (each change announced on the
// system announce port as the kernel does), subscriptions the client makes and drops, and MIDI events a
// port sends, which reach the client's input only while that port is subscribed. The poll descriptor is
// readable exactly while input is waiting.
//
// The test keeps the sequencer (shared); the client owns the handle made by `open()`, whose destruction
// closes it. Every scripting call may come from any thread while the reader runs.
#pragma once

#include "platform/alsa/AlsaSequencer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vexel::midi::testing {

class ScriptedAlsaSequencer : public std::enable_shared_from_this<ScriptedAlsaSequencer> {
 public:
  static constexpr int kOwnClient = 128;
  static constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  static constexpr unsigned kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  static constexpr auto kDeadline = std::chrono::seconds(30);

  using Address = std::pair<int, int>;  // client, port

  ScriptedAlsaSequencer();
  ~ScriptedAlsaSequencer();
  ScriptedAlsaSequencer(const ScriptedAlsaSequencer&) = delete;
  ScriptedAlsaSequencer& operator=(const ScriptedAlsaSequencer&) = delete;

  // The handle the client takes over.
  std::unique_ptr<AlsaSequencer> open();

  // The world. A port added or changed is announced (PORT_START, PORT_CHANGE), a port removed too
  // (PORT_EXIT); a client removed takes its ports with it and only its own exit is announced
  // (CLIENT_EXIT), as when a USB controller is pulled.
  void addPort(int client, const std::string& clientName, int port, const std::string& portName, unsigned caps);
  void changePort(int client, int port, unsigned caps);
  void removePort(int client, int port);
  void removeClient(int client);

  // An event from that port; dropped unless the port is subscribed to the client's input, as by the
  // kernel. Answers whether it was queued. The source and destination are filled in.
  bool send(int client, int port, snd_seq_event_t event);
  // A SysEx chunk from that port, as alsa-lib delivers a long message: one variable-length event per chunk.
  bool sendSysEx(int client, int port, std::vector<std::uint8_t> bytes);
  // From now until stopFlood, the input never runs dry: every read answers another copy of this SysEx
  // chunk from that port (a dump that does not end).
  void floodSysEx(int client, int port, std::vector<std::uint8_t> bytes);
  void stopFlood();

  // The subscriptions to the client's input port, the announce port's among them.
  std::set<Address> subscriptions() const;
  bool closed() const;
  int eventReads() const;

  // True once the condition holds, checked after every call the client makes; false after kDeadline.
  bool waitFor(const std::function<bool()>& condition);
  // Waits until the client has read everything queued so far and found the input empty.
  bool waitUntilRead();

 private:
  class Handle;
  struct Port {
    std::string name;
    unsigned caps = 0;
  };
  struct Client {
    std::string name;
    std::map<int, Port> ports;
  };
  struct Event {
    snd_seq_event_t event{};
    std::vector<std::uint8_t> data;  // a SysEx chunk's bytes
  };

  // Called with mutex_ held.
  void announce(unsigned char type, int client, int port);
  // Queues an input event; also counts as a change.
  void queue(Event event);
  void signalReadable();
  void changed();

  // The calls of the handle.
  int setClientName(const char* name);
  int createSimplePort(const char* name, unsigned caps);
  int connectFrom(int myPort, int client, int port);
  int disconnectFrom(int myPort, int client, int port);
  int queryNextClient(snd_seq_client_info_t* info);
  int queryNextPort(snd_seq_port_info_t* info);
  int getAnyClientInfo(int client, snd_seq_client_info_t* info);
  int getAnyPortInfo(int client, int port, snd_seq_port_info_t* info);
  int eventInput(snd_seq_event_t** event);
  void close();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int readable_fd_ = -1;  // an eventfd: non-zero exactly while input_ is not empty (or a flood runs)
  bool readable_ = false;
  std::map<int, Client> clients_;
  int own_port_ = -1;
  std::set<Address> subscriptions_;
  std::deque<Event> input_;
  Event current_;  // the event last handed out; valid until the next read
  bool flooding_ = false;
  Event flood_;
  bool drained_ = true;  // the last read found the input empty
  int event_reads_ = 0;
  std::uint64_t generation_ = 0;  // counts the client's calls and the world's changes
  bool closed_ = false;
};

}  // namespace vexel::midi::testing
