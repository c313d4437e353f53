/*
 * Passes engine reports on to the C callbacks held in each sender's record. The methods share one
 * pattern: take the borrow flag, look for the callback, then either call it with the record's
 * context or drop the report with a warning. A string or buffer argument belongs to the sender
 * until the callback is called, so the unconnected path has to free it.
 */
#include "engine/remote/PresenterSenders.h"

#include "engine/remote/Fatal.h"
#include "engine/remote/RCLog.h"

namespace {

// Marks the sender as in use for the duration of one callback.
class Borrow {
 public:
  // The flag is tested before it is set, so a nested call is caught while the outer callback is
  // still running.
  explicit Borrow(bool& flag) : flag_(flag) {
    if (flag_) hzx::rc::fatal("already borrowed");
    flag_ = true;
  }
  // Clearing the flag here covers the early returns for unconnected callbacks as well as the
  // normal end of a call.
  ~Borrow() { flag_ = false; }
  // A copy would clear the flag at its own destruction, while the first borrow was still active.
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  // Refers to the sender's own flag, so the sender must outlive the call.
  bool& flag_;
};

void notConnected(const char* sender, const char* method) {
  hzx::rc::log::warn(hzx::rc::log::kSystemTarget,
                     std::string("Method ") + sender + "::" + method + " called before Sender was connected.");
}

}  // namespace

void ContextPresenterSender::address_registered(std::uint16_t address, HZXString path) {
  Borrow borrow(borrowed);
  if (info.address_registered == nullptr) {
    // No receiver will take the string over, so it is freed here; on the connected path it must
    // not be touched after the callback.
    hzx_string_free(path);
    return notConnected("ContextPresenterSender", "address_registered");
  }
  info.address_registered(info.context, address, path);
}

void ContextPresenterSender::address_selected(std::uint16_t address) {
  Borrow borrow(borrowed);
  if (info.address_selected == nullptr) return notConnected("ContextPresenterSender", "address_selected");
  info.address_selected(info.context, address);
}

void MidiPresenterSender::learn_mode_enabled() {
  Borrow borrow(borrowed);
  if (info.learn_mode_enabled == nullptr) return notConnected("MidiPresenterSender", "learn_mode_enabled");
  info.learn_mode_enabled(info.context);
}

void MidiPresenterSender::learn_mode_disabled() {
  Borrow borrow(borrowed);
  if (info.learn_mode_disabled == nullptr) return notConnected("MidiPresenterSender", "learn_mode_disabled");
  info.learn_mode_disabled(info.context);
}

void MidiPresenterSender::mappings_added(QuilletBuffer mappings) {
  Borrow borrow(borrowed);
  if (info.mappings_added == nullptr) {
    quillet_buffer_free(mappings);
    return notConnected("MidiPresenterSender", "mappings_added");
  }
  info.mappings_added(info.context, mappings);
}

void MidiPresenterSender::mappings_removed(QuilletBuffer mapping_ids) {
  Borrow borrow(borrowed);
  if (info.mappings_removed == nullptr) {
    quillet_buffer_free(mapping_ids);
    return notConnected("MidiPresenterSender", "mappings_removed");
  }
  info.mappings_removed(info.context, mapping_ids);
}

void MidiPresenterSender::endpoint_added(HZXString name, std::int32_t endpoint_id) {
  Borrow borrow(borrowed);
  if (info.endpoint_added == nullptr) {
    hzx_string_free(name);
    return notConnected("MidiPresenterSender", "endpoint_added");
  }
  info.endpoint_added(info.context, name, endpoint_id, true);
}

void MidiPresenterSender::endpoint_removed(std::int32_t endpoint_id) {
  Borrow borrow(borrowed);
  if (info.endpoint_removed == nullptr) return notConnected("MidiPresenterSender", "endpoint_removed");
  info.endpoint_removed(info.context, endpoint_id);
}
