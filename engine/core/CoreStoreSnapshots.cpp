// The snapshot half of CoreStore: slot writes, the pad blend, saves and pad drags.
#include "engine/core/CoreStore.h"

#include <algorithm>
#include <cmath>

namespace hzx_core {

namespace {

// Corners of the unit square: slot 0 (0, 0), slot 1 (1, 0), slot 2 (0, 1), slot 3 (1, 1).
constexpr double kCornerX[4] = {0.0, 1.0, 0.0, 1.0};
constexpr double kCornerY[4] = {0.0, 0.0, 1.0, 1.0};

}  // namespace

// Leaves the parameters set alone, unlike setSnapshotValue, so the save loops can call it while
// they iterate over that set.
std::optional<ValuePair> CoreStore::set_single(std::uint16_t id, std::uint8_t slot, double v) {
  double& stored = snapshots_.values[id][slot];
  if (!differs(stored, v)) {
    return std::nullopt;
  }
  const ValuePair written{stored, v};
  stored = v;
  return written;
}

void CoreStore::interpolate(double x, double y, CoreChanges& out) {
  if (!snapshotsOn()) {
    return;
  }
  // Only the position report depends on a move. The blend below runs even at an unchanged
  // position, and so replaces values that were edited since the last blend.
  if (differs(x, snapshots_.padX) || differs(y, snapshots_.padY)) {
    out.emplace_back(change::SnapshotsPosition{snapshots_.padX, x, snapshots_.padY, y});
    setPad(x, y);
  }
  for (const std::uint16_t id : snapshots_.parameters) {
    const auto slots = snapshots_.values.find(id);
    if (slots == snapshots_.values.end()) {
      continue;
    }
    const SlotValues& s = slots->second;
    // Blends along x on both edges, then along y between them. Slots 0, 1, 0.5, 1 at (0.5, 0.5)
    // give top 0.5, bottom 0.75 and v 0.625; at a corner the result is that corner's slot value.
    const double top = s[0] + (s[1] - s[0]) * x;
    const double bottom = s[2] + (s[3] - s[2]) * x;
    const double v = top + (bottom - top) * y;
    plainSet(id, v, out);
  }
}

double CoreStore::randomVariation(double cur, double min, double max, double r2) {
  // The window is as wide as the point 40 % of the way from min to max (not 40 % of the span).
  const double w = min + (max - min) * 0.4;
  // The window is centred on cur and, where it crosses a limit, slid back inside. With min 0, max
  // 1 and cur 0.9, w is 0.4 and the window 0.7 to 1.1 becomes 0.6 to 1, so r2 = 0.5 gives 0.8.
  double lo = cur - 0.5 * w;
  double hi = cur + 0.5 * w;
  if (hi > max) {
    const double shifted = max - w;
    // std::max returns its first argument when the comparison is false, as it is for NaN, so
    // without this test a NaN would pass into lo.
    lo = std::isnan(shifted) ? min : std::max(shifted, min);
    hi = max;
  }
  if (lo < min) {
    const double shifted = min + w;
    hi = std::isnan(shifted) ? max : std::min(shifted, max);
    lo = min;
  }
  return lo + (hi - lo) * r2;
}

void CoreStore::save_all_current_values_to_slot(std::uint8_t slot, random::Pcg64Mcg& random, CoreChanges& out) {
  for (const std::uint16_t id : snapshots_.parameters) {
    const double v = value(id);
    if (const auto written = set_single(id, slot, v)) {
      out.emplace_back(change::SnapshotValue{slot, id, written->oldValue, v});
    }
  }
  // The pad jumps to the saved slot's corner, where the blend equals the values just saved; slot 2
  // puts it at (0, 1). The slot also indexes these arrays, so callers must have checked that it is
  // 0 to 3.
  const double cornerX = kCornerX[slot];
  const double cornerY = kCornerY[slot];
  if (differs(snapshots_.padX, cornerX) || differs(snapshots_.padY, cornerY)) {
    out.emplace_back(change::SnapshotsPosition{snapshots_.padX, cornerX, snapshots_.padY, cornerY});
    setPad(cornerX, cornerY);
  }
  // Appended even if no slot value changed, so the list of a save is never empty.
  out.emplace_back(change::SnapshotsWrite{slot, false});
  if (snapshotsOn()) {
    return;  // later saves never vary anything
  }
  out.emplace_back(change::SnapshotsStatus{snapshots_.status, 1});
  snapshots_.status = 1;
  for (std::uint8_t other = 0; other < 4; ++other) {
    if (other == slot) {
      continue;
    }
    for (const std::uint16_t id : snapshots_.parameters) {
      const double cur = value(id);
      const NumberAttributes* a = attributes(id);
      // Without an attribute record the probability is 0.0, not the struct's default of 0.3. Since
      // p must exceed r1, which is never negative, such a parameter is copied unvaried.
      const double p = a == nullptr ? 0.0 : a->mutationProbability;
      const double r1 = random.nextUnitInclusive();
      double next = cur;
      if (p > r1) {
        const double min = a == nullptr ? 0.0 : a->min;
        const double max = a == nullptr ? 1.0 : a->max;
        next = randomVariation(cur, min, max, random.nextUnitInclusive());
      }
      if (const auto written = set_single(id, other, next)) {
        out.emplace_back(change::SnapshotValue{other, id, written->oldValue, next});
      }
    }
    out.emplace_back(change::SnapshotsWrite{other, true});
  }
}

void CoreStore::padMove(double x, double y, CoreChanges& out) {
  if (!snapshotsOn()) {
    return;
  }
  if (!snapshots_.dragStart) {
    snapshots_.dragStart = std::make_pair(snapshots_.padX, snapshots_.padY);
  }
  // Gestures must open before interpolate overwrites the values they record as their start. A
  // parameter already being dragged keeps its earlier start.
  for (const std::uint16_t id : snapshots_.parameters) {
    update_only_value(id);
  }
  interpolate(x, y, out);
}

void CoreStore::padDragEnd(CoreChanges& out) {
  if (!snapshots_.dragStart) {
    return;
  }
  const auto [startX, startY] = *snapshots_.dragStart;
  // The start was copied into startX and startY above, so clearing it here does not affect the
  // final report.
  snapshots_.dragStart.reset();
  for (const std::uint16_t id : snapshots_.parameters) {
    const double v = value(id);
    const auto found = gestures_.find(id);
    if (found == gestures_.end()) {
      continue;
    }
    const double start = found->second.startValue;
    // Closes the gesture whatever its kind, including one that a drag of the parameter itself had
    // opened; a later endGesture for it then reports nothing.
    gestures_.erase(found);
    out.emplace_back(change::NumberValue{id, start, v});
  }
  out.emplace_back(change::SnapshotsPosition{startX, snapshots_.padX, startY, snapshots_.padY});
}

}  // namespace hzx_core
