/*
 * Keeps a live list of the PipeWire nodes whose media class is Video/Source and tells handlers as
 * they come and go. start connects and registers the callbacks, which run on the connection's loop
 * thread, edit sources_ under mutex_ and call announce or retire after releasing it. A sync
 * request at the end of start marks when the initial list is complete. shared hands out one
 * directory to its callers and replaces it once the daemon connection is lost.
 */
#include "platform/pipewire/PWSourceDirectory.h"

#include <pipewire/pipewire.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

// PipeWire calls these on the loop thread; `data` is the directory that start registered as
// `this`.
struct PWSourceDirectory::Callbacks {
  static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
  static void onGlobalRemove(void* data, uint32_t id);
  static void onCoreDone(void* data, uint32_t id, int seq);
  static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
};

// PipeWire keeps pointers to these hooks and event tables instead of copying them, so they must
// stay in place until stop has removed the hooks.
struct PWSourceDirectory::Listeners {
  spa_hook registryHook{};
  pw_registry_events registryEvents{};
  spa_hook coreHook{};
  pw_core_events coreEvents{};
};

namespace {

std::string text(const spa_dict* props, const char* key) {
  const char* value = props ? spa_dict_lookup(props, key) : nullptr;
  return value ? std::string(value) : std::string();
}

}  // namespace

std::shared_ptr<PWSourceDirectory> PWSourceDirectory::shared(std::string* error) {
  // Without a daemon every try costs a PipeWire context: after a failed one the next comes only a
  // while later (a patch load meanwhile gets the same answer at once).
  constexpr auto kRetryAfter = std::chrono::seconds(2);
  static std::mutex mutex;
  static std::shared_ptr<PWSourceDirectory> directory;
  static std::chrono::steady_clock::time_point failedAt;
  static std::string failure;
  // Held through create and the wait below, so simultaneous callers share one connection attempt.
  std::lock_guard lock(mutex);
  if (directory && !directory->isLost()) return directory;
  const auto now = std::chrono::steady_clock::now();
  // An empty failure means none is on record. After a try at 10.0 s that failed, a call at 11.5 s
  // gets the stored reason and one at 12.0 s connects again.
  if (!failure.empty() && now - failedAt < kRetryAfter) {
    if (error) *error = failure;
    return nullptr;
  }
  std::string why;
  std::unique_ptr<PWSourceDirectory> made = create(nullptr, nullptr, &why);
  if (!made) {
    failedAt = now;
    failure = why.empty() ? std::string("no PipeWire daemon answers in this session") : why;
    if (error) *error = failure;
    return nullptr;
  }
  failure.clear();
  // The result is ignored: after a second without an answer the directory is handed out anyway and
  // its list goes on filling.
  made->waitUntilSynced(1000);
  directory = std::move(made);
  return directory;
}

std::unique_ptr<PWSourceDirectory::Subscription> PWSourceDirectory::subscribe(
    const std::shared_ptr<PWSourceDirectory>& directory, Handler announced, Handler retired) {
  if (!directory) return nullptr;
  // Sources already listed are not replayed to a new subscriber; it reads those through sources().
  std::lock_guard lock(directory->subscribersMutex_);
  const uint64_t id = directory->nextSubscriber_++;
  directory->subscribers_.push_back({id, std::move(announced), std::move(retired)});
  return std::unique_ptr<Subscription>(new Subscription(directory, id));
}

PWSourceDirectory::Subscription::~Subscription() {
  // announce and retire hold this mutex while calling handlers, so once the destructor has
  // returned on another thread, neither handler is running or will be called again. For the same
  // reason a handler must not add or drop a subscription itself.
  std::lock_guard lock(directory_->subscribersMutex_);
  std::erase_if(directory_->subscribers_, [&](const Subscriber& s) { return s.id == id_; });
}

void PWSourceDirectory::announce(const PWSourceInfo& source) {
  if (announced_) announced_(source);
  std::lock_guard lock(subscribersMutex_);
  for (const Subscriber& subscriber : subscribers_) {
    if (subscriber.announced) subscriber.announced(source);
  }
}

void PWSourceDirectory::retire(const PWSourceInfo& source) {
  if (retired_) retired_(source);
  std::lock_guard lock(subscribersMutex_);
  for (const Subscriber& subscriber : subscribers_) {
    if (subscriber.retired) subscriber.retired(source);
  }
}

std::unique_ptr<PWSourceDirectory> PWSourceDirectory::create(Handler announced, Handler retired, std::string* error) {
  std::unique_ptr<PWSourceDirectory> directory(new PWSourceDirectory());
  // Set before start, because the loop thread may call the handlers as soon as start releases the
  // loop's lock.
  directory->announced_ = std::move(announced);
  directory->retired_ = std::move(retired);
  if (!directory->start(error)) return nullptr;
  return directory;
}

PWSourceDirectory::~PWSourceDirectory() { stop(); }

bool PWSourceDirectory::start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  std::string why;
  if (!connection_.open("PWSourceDirectory", std::string(), &why)) return fail(why);
  listeners_ = std::make_unique<Listeners>();
  listeners_->coreEvents.version = PW_VERSION_CORE_EVENTS;
  listeners_->coreEvents.done = &Callbacks::onCoreDone;
  listeners_->coreEvents.error = &Callbacks::onCoreError;
  pw_core_add_listener(connection_.core(), &listeners_->coreHook, &listeners_->coreEvents, this);
  registry_ = pw_core_get_registry(connection_.core(), PW_VERSION_REGISTRY, 0);
  if (!registry_) {
    // open left the loop locked, and stop can only join its thread once that lock is given back.
    connection_.unlock();
    return fail("could not read PipeWire's registry");
  }
  listeners_->registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
  listeners_->registryEvents.global = &Callbacks::onGlobal;
  listeners_->registryEvents.global_remove = &Callbacks::onGlobalRemove;
  pw_registry_add_listener(registry_, &listeners_->registryHook, &listeners_->registryEvents, this);
  // The daemon answers requests in order, so the done event with this number arrives after the
  // nodes that already existed were announced. The loop is still locked, so onCoreDone cannot run
  // before syncSeq_ is stored.
  syncSeq_ = pw_core_sync(connection_.core(), PW_ID_CORE, 0);
  connection_.unlock();
  return true;
}

void PWSourceDirectory::stop() {
  // This runs under the loop's lock and before the core is disconnected. When open failed,
  // registry_ and the core are both null, so listeners_, which was not made yet, is not touched.
  connection_.close([&] {
    if (registry_) {
      spa_hook_remove(&listeners_->registryHook);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
      registry_ = nullptr;
    }
    if (connection_.core()) spa_hook_remove(&listeners_->coreHook);
  });
}

std::vector<PWSourceInfo> PWSourceDirectory::sources() const {
  std::lock_guard lock(mutex_);
  return sources_;
}

bool PWSourceDirectory::isSynced() const {
  std::lock_guard lock(mutex_);
  return synced_;
}

bool PWSourceDirectory::roundTrip(int timeoutMs) {
  if (lost_.load() || !connection_.isOpen()) return false;
  connection_.lock();
  const int seq = pw_core_sync(connection_.core(), PW_ID_CORE, 0);
  // The loop thread needs this lock to deliver the answer, so it is released before waiting.
  // Calling this from a handler would block the very thread that has to answer.
  connection_.unlock();
  std::unique_lock lock(mutex_);
  // The answer may come before the wait begins; looking its number up in doneSeqs_ finds it even
  // then.
  return syncedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return std::find(doneSeqs_.begin(), doneSeqs_.end(), seq) != doneSeqs_.end();
  });
}

bool PWSourceDirectory::waitUntilSynced(int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return syncedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return synced_; });
}

void PWSourceDirectory::Callbacks::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                                            const spa_dict* props) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  if (!type || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
  if (text(props, PW_KEY_MEDIA_CLASS) != "Video/Source") return;
  PWSourceInfo info;
  info.id = id;
  const std::string serial = text(props, PW_KEY_OBJECT_SERIAL);
  // Without a serial the node's id stands in for it.
  info.serial = serial.empty() ? uint64_t(id) : std::strtoull(serial.c_str(), nullptr, 10);
  info.applicationName = text(props, PW_KEY_APP_NAME);
  info.nodeName = text(props, PW_KEY_NODE_NAME);
  info.mediaName = text(props, PW_KEY_MEDIA_NAME);
  info.description = text(props, PW_KEY_NODE_DESCRIPTION);
  info.objectPath = text(props, PW_KEY_OBJECT_PATH);
  info.deviceApi = text(props, PW_KEY_DEVICE_API);
  info.v4l2Path = text(props, "api.v4l2.path");
  info.v4l2Card = text(props, "api.v4l2.cap.card");
  const std::string& name = !info.objectPath.empty() ? info.objectPath
                            : !info.nodeName.empty() ? info.nodeName
                                                     : info.mediaName;
  {
    std::lock_guard lock(self->mutex_);
    const bool known = std::any_of(self->sources_.begin(), self->sources_.end(),
                                   [&](const PWSourceInfo& s) { return s.serial == info.serial; });
    if (known) return;  // one node, one announcement
    info.identity = name;
    // Keeps identities distinct within the list: if "cam" is listed and another "cam" with serial
    // 57 appears, the new one becomes "cam#57". It keeps that name even after the first one goes.
    const bool taken = std::any_of(self->sources_.begin(), self->sources_.end(),
                                   [&](const PWSourceInfo& s) { return s.identity == info.identity; });
    if (taken) info.identity += "#" + std::to_string(info.serial);
    self->sources_.push_back(info);
  }
  // Called without mutex_, so a handler may call sources(), which already includes this node.
  self->announce(info);
}

void PWSourceDirectory::Callbacks::onGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  PWSourceInfo gone;
  {
    std::lock_guard lock(self->mutex_);
    auto found = std::find_if(self->sources_.begin(), self->sources_.end(),
                              [&](const PWSourceInfo& s) { return s.id == id; });
    if (found == self->sources_.end()) return;  // not a video source, or never listed
    // Copied before the erase, since the daemon sends only an id while the handlers get the whole
    // record.
    gone = *found;
    self->sources_.erase(found);
  }
  self->retire(gone);
}

void PWSourceDirectory::Callbacks::onCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  if (id != PW_ID_CORE) return;
  std::lock_guard lock(self->mutex_);
  if (seq == self->syncSeq_) self->synced_ = true;
  self->doneSeqs_.push_back(seq);
  // Keeps the 16 latest answers; a seventeenth drops the oldest.
  if (self->doneSeqs_.size() > 16) self->doneSeqs_.erase(self->doneSeqs_.begin());
  self->syncedChanged_.notify_all();
}

void PWSourceDirectory::Callbacks::onCoreError(void* data, uint32_t id, int, int res, const char* message) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  // Only a broken pipe on the core itself counts as losing the daemon; other errors are logged and
  // the list stays.
  if (id != PW_ID_CORE || res != -EPIPE) {
    spdlog::error("PipeWire source directory: error on object {}: {} ({})", id, message ? message : "",
                  strerror(res < 0 ? -res : res));
    return;
  }
  // The daemon went: its sources went with it, and the next user of shared() connects anew.
  spdlog::warn("PipeWire source directory: the PipeWire daemon went away");
  self->lost_.store(true);
  std::vector<PWSourceInfo> gone;
  {
    std::lock_guard lock(self->mutex_);
    // Empties the list in one step under the lock, then retires each source from the local copy
    // with mutex_ free.
    gone.swap(self->sources_);
  }
  for (const PWSourceInfo& source : gone) self->retire(source);
}
