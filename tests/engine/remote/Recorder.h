// Receivers for the engine's presenter records that write down every call, and a log watcher.
#pragma once

#include "engine/remote/PresenterReceiverInfo.h"
#include "engine/remote/RCLog.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hzx::rc::testing {

// Stands in for the presenters: both info records carry this object's address as their context, so
// it must stay in place and outlive the engine that calls back through them.
struct Recorder {
  std::vector<std::pair<std::uint16_t, std::string>> registered;
  std::vector<std::uint16_t> selected;
  std::vector<std::string> midi;  // "learn on", "learn off", "added <json>", "removed <json>", "endpoint+ id name", "endpoint- id"

  // Captureless lambdas serve as the callbacks, so the recorder can reach them only through the
  // context pointer.
  static Recorder& of(void* context) { return *static_cast<Recorder*>(context); }

  ContextPresenterReceiverInfo context() {
    ContextPresenterReceiverInfo info{};
    info.address_registered = [](void* c, std::uint16_t address, HZXString path) {
      // The text is copied into the list before the string is freed. The callback owns the string,
      // so the order of these two lines matters.
      of(c).registered.emplace_back(address, path.ptr);
      hzx_string_free(path);
    };
    info.address_selected = [](void* c, std::uint16_t address) { of(c).selected.push_back(address); };
    info.context = this;
    return info;
  }

  MidiPresenterReceiverInfo midiInfo() {
    MidiPresenterReceiverInfo info{};
    info.learn_mode_enabled = [](void* c) { of(c).midi.push_back("learn on"); };
    info.learn_mode_disabled = [](void* c) { of(c).midi.push_back("learn off"); };
    info.mappings_added = [](void* c, QuilletBuffer buffer) {
      // The length is passed explicitly, so the JSON needs no terminating zero.
      of(c).midi.push_back("added " + std::string(reinterpret_cast<char*>(buffer.ptr), buffer.len));
      quillet_buffer_free(buffer);
    };
    info.mappings_removed = [](void* c, QuilletBuffer buffer) {
      of(c).midi.push_back("removed " + std::string(reinterpret_cast<char*>(buffer.ptr), buffer.len));
      quillet_buffer_free(buffer);
    };
    info.endpoint_added = [](void* c, HZXString name, std::int32_t id, bool isSource) {
      of(c).midi.push_back("endpoint+ " + std::to_string(id) + " " + name.ptr + (isSource ? "" : " (not a source)"));
      hzx_string_free(name);
    };
    info.endpoint_removed = [](void* c, std::int32_t id) { of(c).midi.push_back("endpoint- " + std::to_string(id)); };
    info.context = this;
    return info;
  }

  // Returns the calls so far and leaves the list empty, so the next look shows only what came
  // after.
  std::vector<std::string> takeMidi() { return std::exchange(midi, {}); }
};

// Collects the engine's log lines while it lives.
class LogWatch {
 public:
  // The observer captures `this`, which is why copying is deleted and the destructor must unset
  // it. Unsetting leaves no observer at all, so two watches should not overlap.
  LogWatch() {
    log::setObserver([this](log::Level level, std::string_view target, std::string_view text) {
      // Any level other than Error is written as WARN.
      lines.push_back(std::string(level == log::Level::Error ? "ERROR " : "WARN ") + std::string(target) + " " +
                      std::string(text));
    });
  }
  ~LogWatch() { log::setObserver(nullptr); }
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;

  std::vector<std::string> lines;
};

}  // namespace hzx::rc::testing
