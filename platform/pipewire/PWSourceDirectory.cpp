#include "platform/pipewire/PWSourceDirectory.h"

#include <pipewire/pipewire.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

struct PWSourceDirectory::Callbacks {
  static void onGlobal(void* data, uint32_t id, uint32_t permissions, const char* type, uint32_t version,
                       const spa_dict* props);
  static void onGlobalRemove(void* data, uint32_t id);
  static void onCoreDone(void* data, uint32_t id, int seq);
  static void onCoreError(void* data, uint32_t id, int seq, int res, const char* message);
};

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

std::unique_ptr<PWSourceDirectory> PWSourceDirectory::create(Handler announced, Handler retired, std::string* error) {
  std::unique_ptr<PWSourceDirectory> directory(new PWSourceDirectory());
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
    connection_.unlock();
    return fail("could not read PipeWire's registry");
  }
  listeners_->registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
  listeners_->registryEvents.global = &Callbacks::onGlobal;
  listeners_->registryEvents.global_remove = &Callbacks::onGlobalRemove;
  pw_registry_add_listener(registry_, &listeners_->registryHook, &listeners_->registryEvents, this);
  syncSeq_ = pw_core_sync(connection_.core(), PW_ID_CORE, 0);
  connection_.unlock();
  return true;
}

void PWSourceDirectory::stop() {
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

void PWSourceDirectory::Callbacks::onGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                                            const spa_dict* props) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  if (!type || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
  if (text(props, PW_KEY_MEDIA_CLASS) != "Video/Source") return;
  PWSourceInfo info;
  info.id = id;
  const std::string serial = text(props, PW_KEY_OBJECT_SERIAL);
  info.serial = serial.empty() ? uint64_t(id) : std::strtoull(serial.c_str(), nullptr, 10);
  info.applicationName = text(props, PW_KEY_APP_NAME);
  info.nodeName = text(props, PW_KEY_NODE_NAME);
  info.mediaName = text(props, PW_KEY_MEDIA_NAME);
  info.description = text(props, PW_KEY_NODE_DESCRIPTION);
  {
    std::lock_guard lock(self->mutex_);
    const bool known = std::any_of(self->sources_.begin(), self->sources_.end(),
                                   [&](const PWSourceInfo& s) { return s.serial == info.serial; });
    if (known) return;  // one node, one announcement
    self->sources_.push_back(info);
  }
  if (self->announced_) self->announced_(info);
}

void PWSourceDirectory::Callbacks::onGlobalRemove(void* data, uint32_t id) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  PWSourceInfo gone;
  {
    std::lock_guard lock(self->mutex_);
    auto found = std::find_if(self->sources_.begin(), self->sources_.end(),
                              [&](const PWSourceInfo& s) { return s.id == id; });
    if (found == self->sources_.end()) return;  // not a video source, or never listed
    gone = *found;
    self->sources_.erase(found);
  }
  if (self->retired_) self->retired_(gone);
}

void PWSourceDirectory::Callbacks::onCoreDone(void* data, uint32_t id, int seq) {
  auto* self = static_cast<PWSourceDirectory*>(data);
  if (id != PW_ID_CORE) return;
  std::lock_guard lock(self->mutex_);
  if (seq == self->syncSeq_) self->synced_ = true;
}

void PWSourceDirectory::Callbacks::onCoreError(void*, uint32_t id, int, int res, const char* message) {
  spdlog::error("PipeWire source directory: error on object {}: {} ({})", id, message ? message : "",
                strerror(res < 0 ? -res : res));
}
