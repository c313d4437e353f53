// Drives a parameter core the way the object layer does: a context with a recording presenter
// table, parameters made through the id pool, events sent through an event sender (from any
// thread), one hzx_core_context_update per frame, and a readable log of what was presented and
// registered during each frame.
#pragma once

#include "engine/core/hzx_core.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace core_test {

// One callback the core made, in order.
struct PresenterCall {
  bool isUndo = false;
  HZXUpdate update{};
  HZXUndoAction undo{};
};

// Readable forms of calls, for comparing whole frames:
//   "value 3 = 0.5"        ParamNumber, flash-all flag false
//   "value 3 = 0.5 all"    ParamNumber, flash-all flag true
//   "pad 0,1"              SnapshotsPosition
//   "status 1"             SnapshotsStatus
//   "write 2" / "write 2 auto"   SnapshotsWrite, automatic 0 / 1
//   "undo edit 3", "undo reset 3", "undo pad 0", "undo save 0"   register_undo
std::string describe(const PresenterCall& call);
std::vector<std::string> describe(const std::vector<PresenterCall>& calls);
std::string number(double v);  // shortest exact form of a double

// A presenter table that records every call (and checks they come from the updating thread).
class RecordingPresenter {
 public:
  CorePresenterSender table();
  std::vector<PresenterCall> take();
  std::thread::id callingThread() const { return callingThread_; }

  // Called from inside the next present_update; used to send events from a callback.
  void onNextUpdate(std::function<void()> action) { onNextUpdate_ = std::move(action); }

 private:
  static void presentUpdate(void* self, HZXUpdate update);
  static void registerUndo(void* self, HZXUndoAction action);

  std::vector<PresenterCall> calls_;
  std::thread::id callingThread_;
  std::function<void()> onNextUpdate_;
};

// How a number parameter is attached: NumberParam(0.5).withDefault(0.2).withSlots(0, 1, 0, 1).
struct NumberParam {
  NumberParam(double v = 0.0) : value(v) {}  // NOLINT: implicit on purpose, addNumber(0.5)
  NumberParam& withDefault(double d) { defaultValue = d; return *this; }
  NumberParam& withRange(double lo, double hi) { min = lo; max = hi; return *this; }
  NumberParam& withMutation(double p) { mutationProbability = p; return *this; }
  NumberParam& withSlots(double s0, double s1, double s2, double s3) { slots = std::array<double, 4>{s0, s1, s2, s3}; return *this; }

  double value = 0.0;
  std::optional<double> defaultValue;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> mutationProbability;
  std::optional<std::array<double, 4>> slots;  // makes it a snapshot parameter
};

class CoreHarness {
 public:
  // withPresenter false: the context is created with an all-zero table, as without a receiver.
  explicit CoreHarness(bool withPresenter = true);
  ~CoreHarness();
  CoreHarness(const CoreHarness&) = delete;
  CoreHarness& operator=(const CoreHarness&) = delete;

  HZXCoreContext* context() const { return context_; }
  HZXCoreEventSender* sender() const { return sender_; }
  RecordingPresenter& presenter() { return presenter_; }

  // Parameters, as the bridge attaches them.
  std::uint16_t addNumber(const NumberParam& param);
  std::uint16_t addVec2(std::uint16_t xId, std::uint16_t yId);

  double value(std::uint16_t id) const { return hzx_core_param_number_value_get(context_, id); }
  double slot(std::uint16_t id, std::uint8_t s) const { return hzx_core_snapshots_value_get(context_, id, s); }

  // Events. Each returns *this so a frame's events read as one line.
  CoreHarness& dragStarted(std::uint16_t id, std::uint8_t command = 0);
  CoreHarness& dragMoved(std::uint16_t id, double v, bool command = false);
  CoreHarness& dragMovedVec2(std::uint16_t id, double x, double y, bool command = false);
  CoreHarness& dragEnded(std::uint16_t id, std::uint8_t command = 0);
  CoreHarness& reset(std::uint16_t id, std::uint8_t command = 0);
  CoreHarness& save(std::uint8_t slot);
  CoreHarness& padStarted();
  CoreHarness& padMoved(double x, double y);
  CoreHarness& padEnded();
  CoreHarness& rcSet(std::uint16_t id, double v);
  CoreHarness& rcReset(std::uint16_t id);
  CoreHarness& rcSave(std::uint8_t slot);
  CoreHarness& rcInterpolateX(double v);
  CoreHarness& rcInterpolateY(double v);
  CoreHarness& undo();
  CoreHarness& redo();
  CoreHarness& clearUndo();

  // A whole knob drag through the given values, ended.
  CoreHarness& drag(std::uint16_t id, std::initializer_list<double> values, bool command = false);

  // Runs one update and answers the calls made during it.
  std::vector<PresenterCall> frame();
  // The same, described.
  std::vector<std::string> frameText() { return describe(frame()); }

 private:
  RecordingPresenter presenter_;
  HZXCoreContext* context_ = nullptr;
  HZXCoreEventSender* sender_ = nullptr;
};

}  // namespace core_test
