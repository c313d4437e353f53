// The core's undo history: registration, undo, redo and clear, and what undo restores.
#include "CoreHarness.h"

#include "engine/core/HZXCoreContext.h"
#include "engine/core/UndoHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

using core_test::CoreHarness;
using core_test::NumberParam;
using Lines = std::vector<std::string>;
namespace change = hzx_core::change;

namespace {

std::string s(std::uint16_t id) { return std::to_string(id); }

// Steps the history back by one group and returns the value its first step restores, so calls in a
// row walk further back. EXPECT_TRUE does not stop the test; at(0) or std::get throws if the step
// is missing or of another kind.
double undoneValue(qrvn_undo::UndoHistory& history) {
  qrvn_undo::RestoreSteps steps;
  EXPECT_TRUE(history.undo(steps));
  return std::get<qrvn_undo::restore::NumberValue>(steps.at(0)).value;
}

}  // namespace

TEST(UndoHistory, registeringDropsTheRedoTail) {
  qrvn_undo::UndoHistory history;
  history.registerGroup({change::NumberValue{1, 0.0, 0.1}});  // A
  history.registerGroup({change::NumberValue{1, 0.1, 0.2}});  // B
  qrvn_undo::RestoreSteps steps;
  ASSERT_TRUE(history.undo(steps));
  // The undo has left the position at 1, between A and B. Registering here replaces everything
  // behind that position, so the history is A, C with the position at 2.
  history.registerGroup({change::NumberValue{1, 0.1, 0.3}});  // C
  EXPECT_EQ(history.groupCount(), 2u);
  EXPECT_EQ(history.position(), 2u);
  EXPECT_FALSE(history.redo(steps)) << "B must be gone";
  EXPECT_EQ(undoneValue(history), 0.1);  // C
  EXPECT_EQ(undoneValue(history), 0.0);  // A
  EXPECT_FALSE(history.undo(steps));
}

TEST(UndoHistory, valueAndSnapshotsExpandIntoFiveRecordsAndWritesIntoNone) {
  qrvn_undo::UndoHistory history;
  change::NumberValueAndSnapshots both{3, 0.0, 1.0, {}};
  // The other three slots keep the pair 0 to 0 from the empty initializer.
  both.slots[2] = {0.5, 1.0};
  history.registerGroup({both, change::SnapshotsWrite{1, false}});
  const auto& group = history.groups().back();
  ASSERT_EQ(group.size(), 5u);
  // Record 0 is the value itself and the slots follow in order, so slot 2 is found at index 3.
  EXPECT_EQ(std::get<qrvn_undo::record::SnapshotValue>(group[3]).slot, 2);
  EXPECT_EQ(std::get<qrvn_undo::record::SnapshotValue>(group[3]).oldValue, 0.5);
  EXPECT_EQ(std::get<qrvn_undo::record::SnapshotValue>(group[1]).oldValue, 0.0) << "equal pairs are recorded too";
}

TEST(CoreUndo, undoOnAnEmptyHistoryAndRedoAtTheEndDoNothing) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.undo().redo();
  EXPECT_TRUE(core.frame().empty());
  // A drag leaves the position at the end of the history, where there is nothing to redo.
  core.drag(id, {0.8}).frame();
  core.redo();
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.value(id), 0.8);
}

TEST(CoreUndo, undoAndRedoOfADragPresentTheRestoredValue) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.drag(id, {0.6, 0.8}).frame();
  core.undo();
  // The undo goes straight to the value before the drag; the 0.6 on the way is not a step of its
  // own.
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.5"}));
  core.redo();
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.8"}));
  EXPECT_EQ(core.context()->history().position(), 1u);
}

TEST(CoreUndo, undoingACommandDragRestoresAllSlotsButPresentsOnlyTheValue) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withSlots(0.1, 0.2, 0.3, 0.4));
  hzx_core_snapshots_status_set(core.context(), 1);
  // The third argument is the Command flag, with which the drag writes all four slots along with
  // the value.
  core.drag(id, {0.9}, true).frame();
  core.undo();
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.5"}));
  EXPECT_EQ(core.slot(id, 0), 0.1);
  EXPECT_EQ(core.slot(id, 1), 0.2);
  EXPECT_EQ(core.slot(id, 2), 0.3);
  EXPECT_EQ(core.slot(id, 3), 0.4);
}

TEST(CoreUndo, undoingTheFirstSaveTurnsSnapshotsOffAndMovesThePadBack) {
  CoreHarness core;
  // The four slots start out different, so a slot restored from the wrong record would show.
  // Probability 0 makes the automatic slots plain copies of 0.5.
  const auto id = core.addNumber(NumberParam(0.5).withMutation(0.0).withSlots(0.1, 0.2, 0.3, 0.4));
  core.save(3).frame();
  EXPECT_EQ(hzx_core_snapshots_status_get(core.context()), 1);
  core.undo();
  // The save moved the pad to (1, 1), the corner of slot 3, and the undo brings it back. A save
  // leaves the value alone, so no value line appears.
  EXPECT_EQ(core.frameText(), (Lines{"pad 0,0", "status 0"}));
  EXPECT_EQ(hzx_core_snapshots_status_get(core.context()), 0);
  // The undo has just turned snapshots off; they are turned on again before the slots are read.
  hzx_core_snapshots_status_set(core.context(), 1);
  EXPECT_EQ(core.slot(id, 0), 0.1);
  EXPECT_EQ(core.slot(id, 3), 0.4) << "the earlier slot values are back";
}

TEST(CoreUndo, undoingAPadDragRestoresValuesAndPosition) {
  CoreHarness core;
  const auto a = core.addNumber(NumberParam(0.25).withSlots(0, 1, 0, 1));
  hzx_core_snapshots_status_set(core.context(), 1);
  core.padMoved(1, 0).padMoved(0.5, 1).padEnded().frame();
  EXPECT_EQ(core.value(a), 0.5);
  core.undo();
  // An undo follows the order of the group's records, values first and then the position, whereas
  // a pad move presents the position first. The value goes back to 0.25 and not to the 1 of the
  // first move.
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(a) + " = 0.25", "pad 0,0"}));
}

TEST(CoreUndo, undoingAnEmptyGroupStillMovesThePosition) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withSlots(0, 0, 0, 0));
  core.save(0).frame();
  core.save(0).frame();  // changes nothing: an empty group
  core.undo();
  EXPECT_TRUE(core.frame().empty());
  // Two groups were registered, so an undo that skipped the empty one would already stand at 0.
  EXPECT_EQ(core.context()->history().position(), 1u);
  core.undo();
  // Slot 0 belongs to the corner (0, 0), where the pad already stood, so the first save recorded
  // no position and only the status is presented.
  EXPECT_EQ(core.frameText(), (Lines{"status 0"}));
  (void)id;
}

TEST(CoreUndo, statusRecordUndoneWhileAlreadyOffChangesNothing) {
  CoreHarness core;
  core.addNumber(NumberParam(0.5).withSlots(0, 0, 0, 0));
  core.save(0).frame();
  hzx_core_snapshots_status_set(core.context(), 0);  // the bridge loaded a patch without snapshots
  core.undo();
  const auto lines = core.frameText();
  // The record would set the status to 0, which it already is, and a restore without effect is not
  // presented.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("status 0")), 0);
  EXPECT_EQ(hzx_core_snapshots_status_get(core.context()), 0);
}

TEST(CoreUndo, clearThenUndoDoesNothing) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.drag(id, {0.7}).frame();
  core.clearUndo();
  EXPECT_TRUE(core.frame().empty()) << "clear presents nothing";
  core.undo();
  EXPECT_TRUE(core.frame().empty());
  // Clearing forgets the steps but keeps the edit that was made.
  EXPECT_EQ(core.value(id), 0.7);
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
}

// Undo records of a deleted parameter must not write into the parameter that later holds its id.
TEST(CoreUndo, recordsOfADeletedParameterNeverReachTheRecycledId) {
  CoreHarness core;
  const auto old = core.addNumber(0.1);
  const auto other = core.addNumber(0.2);
  core.drag(old, {0.9}).drag(other, {0.8}).frame();
  hzx_core_param_number_delete(core.context(), old);
  hzx_core_release_id(core.context(), old);
  const auto recycled = core.addNumber(0.5);
  // Without the same id the rest would prove nothing, so the test stops here if the pool hands out
  // another one.
  ASSERT_EQ(recycled, old) << "the pool recycles the released id";
  // The first undo takes back the drag of the other parameter. The second meets the group of the
  // deleted one and has nothing left to restore.
  core.undo().undo();
  const auto lines = core.frameText();
  EXPECT_EQ(lines, (Lines{"value " + s(other) + " = 0.2"}));
  EXPECT_EQ(core.value(recycled), 0.5) << "an undo wrote into the parameter that took over the id";
  EXPECT_EQ(core.context()->history().groupCount(), 2u) << "the groups stay, in step with the application's undo stack";
  // Redo has to leave the recycled id alone as well; otherwise the 0.9 of the old drag would land
  // in it.
  core.redo().redo();
  core.frame();
  EXPECT_EQ(core.value(recycled), 0.5);
  EXPECT_EQ(core.value(other), 0.8);
}

TEST(CoreUndo, unknownUndoRequestIsIgnored) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.drag(id, {0.7}).frame();
  hzx_core_event_sender_send_undo(core.sender(), 9);
  EXPECT_TRUE(core.frame().empty());
  // Treated as an undo, the request would have moved the position to 0.
  EXPECT_EQ(core.context()->history().position(), 1u);
}

namespace {

// Everything undo can restore, read without going through the status.
struct StoreImage {
  // Both lists run parallel to the ids passed to of(), so two images can be compared only if they
  // were taken with the same ids in the same order.
  std::vector<double> values;
  std::vector<std::array<double, 4>> slots;
  double padX = 0, padY = 0;
  bool on = false;

  static StoreImage of(const CoreHarness& core, const std::vector<std::uint16_t>& ids) {
    StoreImage image;
    const hzx_core::CoreStore& store = core.context()->store();
    for (const auto id : ids) {
      image.values.push_back(store.value(id));
      const auto* slots = store.slotValues(id);
      // A parameter without slots has no array to point to; four zeros stand in for it, so that it
      // compares equal in both images.
      image.slots.push_back(slots ? *slots : std::array<double, 4>{});
    }
    image.padX = store.padX();
    image.padY = store.padY();
    image.on = store.snapshotsOn();
    return image;
  }
  // Compares the doubles exactly, so undo has to bring back the stored numbers themselves and not
  // values worked out again.
  bool operator==(const StoreImage&) const = default;
};

}  // namespace

// A random session of well-formed edits (whole knob drags with and without Command, resets, pad
// drags, saves), undone group by group, gives back the starting store; redone, the final one.
TEST(CoreUndo, undoingARandomSessionRestoresTheStartAndRedoingItTheEnd) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    CoreHarness core;
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < 6; ++i) {
      NumberParam param(i / 6.0);
      param.withDefault(0.5).withRange(0.0, 1.0).withMutation(0.5);
      // Parameters 0, 2 and 4 have slots and the others have none, so pad drags and saves meet
      // both kinds.
      if (i % 2 == 0) param.withSlots(0.1 * i, 0.2, 0.3, 0.05 * i);
      ids.push_back(core.addNumber(param));
    }
    const auto vec2 = core.addVec2(ids[1], ids[3]);
    const StoreImage start = StoreImage::of(core, ids);

    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Gives steps of a thousandth from 0 to 1 with both ends included, so edits also hit the
    // limits of the range.
    const auto unit = [&] { return static_cast<double>(random() % 1001) / 1000.0; };
    for (int edit = 0; edit < 40; ++edit) {
      switch (pick(5)) {
        case 0: {  // a knob drag over one or two frames
          const auto id = ids[static_cast<std::size_t>(pick(6))];
          const bool command = pick(2) == 1;
          core.dragStarted(id).dragMoved(id, unit(), command);
          // Half of the drags are split over two frames and must still end up as one group.
          if (pick(2)) core.frame();
          core.dragMoved(id, unit(), pick(2) == 1).dragEnded(id);
          break;
        }
        case 1:
          core.dragMovedVec2(vec2, unit(), unit(), pick(2) == 1).dragEnded(vec2);
          break;
        case 2:
          core.reset(pick(4) ? ids[static_cast<std::size_t>(pick(6))] : vec2, static_cast<std::uint8_t>(pick(2)));
          break;
        case 3:
          // Until the first save turns snapshots on, these moves do nothing and add no group.
          core.padStarted().padMoved(unit(), unit());
          if (pick(2)) core.frame();
          core.padMoved(unit(), unit()).padEnded();
          break;
        default:
          core.save(static_cast<std::uint8_t>(pick(4)));
      }
      core.frame();
    }
    const StoreImage end = StoreImage::of(core, ids);
    const std::size_t groups = core.context()->history().groupCount();
    // Not every one of the 40 edits makes a group, so the count is read from the history. The
    // lower limit keeps the test from passing on a nearly empty session.
    ASSERT_GT(groups, 20u);
    ASSERT_FALSE(end == start) << "the session changed nothing";
    // Nothing was undone during the session, so the position is at the end and exactly this many
    // undos lead back to the start. They are all sent before a single frame handles them.
    for (std::size_t i = 0; i < groups; ++i) core.undo();
    core.frame();
    EXPECT_TRUE(StoreImage::of(core, ids) == start) << "seed " << seed << ": undo did not restore the start";
    for (std::size_t i = 0; i < groups; ++i) core.redo();
    core.frame();
    EXPECT_TRUE(StoreImage::of(core, ids) == end) << "seed " << seed << ": redo did not restore the end";
  }
}
