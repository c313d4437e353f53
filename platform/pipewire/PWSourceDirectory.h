// The video sources of this PipeWire session as they come and go: a registry listener over its own
// connection that follows every node of media class "Video/Source". A source is announced when
// its node appears and retired when it goes; each node is announced at most once while it lives.
//
// The program keeps one directory (shared()) for its whole life, so one connection serves every
// module that lists sources: a module subscribes while it lives and unsubscribes when it goes,
// and opening or closing a patch opens and closes no connection.
//
// Threads: PipeWire's thread loop (a thread of its own) calls the handlers; sources() and every
// other call may come from any thread.
#pragma once

#include "platform/pipewire/PWConnection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_registry;

struct PWSourceInfo {
  uint32_t id = 0;              // the node's id in this session (reused after it goes)
  uint64_t serial = 0;          // object.serial: never reused while the daemon runs
  std::string applicationName;  // application.name of the publishing client, untrusted text
  std::string nodeName;         // node.name, untrusted text
  std::string mediaName;        // media.name, untrusted text
  std::string description;      // node.description, untrusted text
  std::string objectPath;       // object.path, untrusted text (set for nodes of devices)
  std::string deviceApi;        // device.api ("v4l2", "libcamera"): a camera's node; empty for programs' streams
  std::string v4l2Path;         // api.v4l2.path ("/dev/video0") of a V4L2 camera's node
  std::string v4l2Card;         // api.v4l2.cap.card, the V4L2 card name
  // What names the source across restarts of the program and of the source: its object.path, else
  // its node.name, else its media.name; followed by "#" and its serial when a source listed earlier
  // has the same (the serial is only a tie-break: it changes when a source is published again).
  std::string identity;
};

class PWSourceDirectory {
 public:
  using Handler = std::function<void(const PWSourceInfo&)>;

  // Connects to the daemon of this session. Null, with the reason in `error`, without one.
  static std::unique_ptr<PWSourceDirectory> create(Handler announced, Handler retired, std::string* error);

  // The program's directory, made at its first use; its first call waits (a second at most) until
  // the daemon has told it of every source, so the first lists are whole. Made anew when the
  // daemon it talked to has gone. Null, with the reason in `error`, while no daemon answers (tried
  // again at most every two seconds).
  static std::shared_ptr<PWSourceDirectory> shared(std::string* error);

  // One subscriber's handlers, called for every source announced or retired until the subscription
  // goes; once its destructor has returned they are never called again. Any thread.
  class Subscription {
   public:
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

   private:
    friend class PWSourceDirectory;
    Subscription(std::shared_ptr<PWSourceDirectory> directory, uint64_t id) : directory_(std::move(directory)), id_(id) {}
    std::shared_ptr<PWSourceDirectory> directory_;
    uint64_t id_;
  };
  static std::unique_ptr<Subscription> subscribe(const std::shared_ptr<PWSourceDirectory>& directory,
                                                 Handler announced, Handler retired);
  ~PWSourceDirectory();
  PWSourceDirectory(const PWSourceDirectory&) = delete;
  PWSourceDirectory& operator=(const PWSourceDirectory&) = delete;

  // The sources listed now, in the order they were announced.
  std::vector<PWSourceInfo> sources() const;
  // True once the daemon has told us of every node that existed when we connected.
  bool isSynced() const;
  // Waits until isSynced(), at most `timeoutMs`; answers isSynced().
  bool waitUntilSynced(int timeoutMs) const;
  // Asks the daemon for a reply and waits for it (at most `timeoutMs`): every node the daemon had
  // announced when asked is in sources() then. False when no reply came.
  bool roundTrip(int timeoutMs);
  // The connection to the daemon broke (the daemon stopped or restarted).
  bool isLost() const { return lost_.load(); }

 private:
  PWSourceDirectory() = default;
  bool start(std::string* error);
  void stop();
  struct Callbacks;
  friend struct Callbacks;

  void announce(const PWSourceInfo& source);
  void retire(const PWSourceInfo& source);

  Handler announced_, retired_;
  struct Subscriber {
    uint64_t id;
    Handler announced, retired;
  };
  std::mutex subscribersMutex_;  // held while handlers run
  std::vector<Subscriber> subscribers_;
  uint64_t nextSubscriber_ = 1;
  std::atomic<bool> lost_{false};
  PWConnection connection_;
  pw_registry* registry_ = nullptr;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
  mutable std::mutex mutex_;
  mutable std::condition_variable syncedChanged_;
  std::vector<PWSourceInfo> sources_;
  bool synced_ = false;
  int syncSeq_ = -1;
  std::vector<int> doneSeqs_;  // the latest replies (a few)
};
