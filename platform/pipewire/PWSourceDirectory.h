// The video sources of this PipeWire session as they come and go: a registry listener over its own
// connection that follows every node of media class "Video/Source". A source is announced when
// its node appears and retired when it goes; each node is announced at most once while it lives.
//
// Threads: PipeWire's thread loop (a thread of its own) calls the handlers; sources() and every
// other call may come from any thread.
#pragma once

#include "platform/pipewire/PWConnection.h"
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
};

class PWSourceDirectory {
 public:
  using Handler = std::function<void(const PWSourceInfo&)>;

  // Connects to the daemon of this session. Null, with the reason in `error`, without one.
  static std::unique_ptr<PWSourceDirectory> create(Handler announced, Handler retired, std::string* error);
  ~PWSourceDirectory();
  PWSourceDirectory(const PWSourceDirectory&) = delete;
  PWSourceDirectory& operator=(const PWSourceDirectory&) = delete;

  // The sources listed now, in the order they were announced.
  std::vector<PWSourceInfo> sources() const;
  // True once the daemon has told us of every node that existed when we connected.
  bool isSynced() const;

 private:
  PWSourceDirectory() = default;
  bool start(std::string* error);
  void stop();
  struct Callbacks;
  friend struct Callbacks;

  Handler announced_, retired_;
  PWConnection connection_;
  pw_registry* registry_ = nullptr;
  struct Listeners;
  std::unique_ptr<Listeners> listeners_;
  mutable std::mutex mutex_;
  std::vector<PWSourceInfo> sources_;
  bool synced_ = false;
  int syncSeq_ = -1;
};
