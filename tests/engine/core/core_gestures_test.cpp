// Knob drags, resets and remote-control values: gestures, the Command variants, vec2 expansion,
// and which changes are presented and registered for undo.
#include "CoreHarness.h"

#include "engine/core/HZXCoreContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using core_test::CoreHarness;
using core_test::NumberParam;
using Lines = std::vector<std::string>;
namespace record = qrvn_undo::record;

namespace {

std::string s(std::uint16_t id) { return std::to_string(id); }

// The reference points into the history, so read it before another update can change the groups.
// There must be at least one group, since back() on an empty list is undefined.
const qrvn_undo::UndoGroup& lastGroup(const CoreHarness& core) { return core.context()->history().groups().back(); }

}  // namespace

// Two moves in one frame are both presented, not merged into the last. The gesture stays open
// between updates, so the edit runs from 0.5, the value before the first move, to 0.8.
TEST(CoreGestures, dragPresentsEachMoveAndBecomesOneEditGroup) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.dragStarted(id).dragMoved(id, 0.6).dragMoved(id, 0.7);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.6", "value " + s(id) + " = 0.7"}));
  core.dragMoved(id, 0.8).dragEnded(id);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.8", "undo edit " + s(id)}))
      << "the end registers the edit and presents nothing";
  ASSERT_EQ(core.context()->history().groupCount(), 1u);
  ASSERT_EQ(lastGroup(core).size(), 1u);
  const auto& r = std::get<record::NumberValue>(lastGroup(core)[0]);
  EXPECT_EQ(r.oldValue, 0.5) << "the group spans the whole drag, across frames";
  EXPECT_EQ(r.newValue, 0.8);
}

TEST(CoreGestures, dragEndingAtItsStartStillRegistersAnEdit) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.drag(id, {0.9, 0.5});
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.9", "value " + s(id) + " = 0.5", "undo edit " + s(id)}));
  const auto& r = std::get<record::NumberValue>(lastGroup(core)[0]);
  EXPECT_EQ(r.oldValue, r.newValue);
}

// A start alone records nothing, so an end without any move in between has nothing to register.
TEST(CoreGestures, dragThatNeverMovedRegistersNothing) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.dragStarted(id).dragEnded(id);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
}

// No start event is sent here. The move itself opens the gesture, even though it changes nothing,
// and so the end has an edit to register.
TEST(CoreGestures, moveToTheCurrentValuePresentsNothingButOpensTheGesture) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.dragMoved(id, 0.5).dragEnded(id);
  EXPECT_EQ(core.frameText(), (Lines{"undo edit " + s(id)}));
}

// The first move records the start value 0.5. The second brings Command, so the old slot values
// are recorded just then and all four slots are written with 0.7. The group thus holds one number
// record and four slot records.
TEST(CoreGestures, commandFromTheSecondMoveUpgradesTheGestureWithThatMomentsSlots) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withSlots(0.1, 0.2, 0.3, 0.4));
  hzx_core_snapshots_status_set(core.context(), 1);
  core.dragMoved(id, 0.6, false).dragMoved(id, 0.7, true).dragEnded(id, 1);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.6", "value " + s(id) + " = 0.7 all", "undo edit " + s(id)}));
  for (std::uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(core.slot(id, slot), 0.7);
  const auto& group = lastGroup(core);
  ASSERT_EQ(group.size(), 5u);
  EXPECT_EQ(std::get<record::NumberValue>(group[0]).oldValue, 0.5) << "the start value stays from the first move";
  const double before[4] = {0.1, 0.2, 0.3, 0.4};
  for (std::uint8_t slot = 0; slot < 4; ++slot) {
    // Record 0 is the number, so the record of a slot sits one place after its index.
    const auto& r = std::get<record::SnapshotValue>(group[1 + slot]);
    EXPECT_EQ(r.slot, slot);
    EXPECT_EQ(r.oldValue, before[slot]);
    EXPECT_EQ(r.newValue, 0.7);
  }
}

// A drag presents first and registers at its end, while a reset registers before it presents,
// hence the order of the last two lines. Neither value line ends in "all", as Command is ignored
// while snapshots are off.
TEST(CoreGestures, commandHasNoEffectWhileSnapshotsAreOff) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withDefault(0.1).withSlots(0.2, 0.2, 0.2, 0.2));
  core.drag(id, {0.9}, /*command=*/true).reset(id, 1);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.9", "undo edit " + s(id), "undo reset " + s(id),
                                     "value " + s(id) + " = 0.1"}));
  // The slots can be read only with snapshots on, so the status is switched after the frame under
  // test.
  hzx_core_snapshots_status_set(core.context(), 1);
  for (std::uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(core.slot(id, slot), 0.2) << "slots were written while off";
}

// The reset constructor stores 2 as it is, so the core itself must compare the byte with 1. The
// result is a plain reset: no "all" and slots left at 0.2.
TEST(CoreGestures, commandFlagCountsOnlyWhenExactlyOne) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withDefault(0.1).withSlots(0.2, 0.2, 0.2, 0.2));
  hzx_core_snapshots_status_set(core.context(), 1);
  core.reset(id, 2);
  EXPECT_EQ(core.frameText(), (Lines{"undo reset " + s(id), "value " + s(id) + " = 0.1"}));
  EXPECT_EQ(core.slot(id, 0), 0.2);
}

// The value and the slots already equal the default, and still the group and the flash come. A
// plain reset in the same position does nothing, as the next test shows.
TEST(CoreGestures, commandResetWithSnapshotsOnAlwaysRegistersAndFlashes) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.3).withDefault(0.3).withSlots(0.3, 0.3, 0.3, 0.3));
  hzx_core_snapshots_status_set(core.context(), 1);
  core.reset(id, 1);
  EXPECT_EQ(core.frameText(), (Lines{"undo reset " + s(id), "value " + s(id) + " = 0.3 all"}));
}

TEST(CoreGestures, plainResetAtTheDefaultDoesNothing) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.3).withDefault(0.3));
  core.reset(id);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
}

// Nothing has written an attribute, so there is no record to take a default from and 0 is used:
// 0.7 goes to 0.
TEST(CoreGestures, parameterWithoutAttributesResetsToZero) {
  CoreHarness core;
  const auto id = core.addNumber(0.7);
  core.reset(id);
  EXPECT_EQ(core.frameText(), (Lines{"undo reset " + s(id), "value " + s(id) + " = 0"}));
}

// The values run 0.5, 0.8, 0 by the reset, then 0.6. The reset registers its own group at once and
// the edit follows at the drag's end, so the last group is the edit. Its old value must be 0.5,
// not the 0 left by the reset.
TEST(CoreGestures, resetLeavesAnOpenGestureOpen) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withDefault(0.0));
  core.dragMoved(id, 0.8).reset(id).dragMoved(id, 0.6).dragEnded(id);
  core.frame();
  const auto& r = std::get<record::NumberValue>(lastGroup(core)[0]);
  EXPECT_EQ(r.oldValue, 0.5) << "the drag's start survives a reset in the middle";
  EXPECT_EQ(r.newValue, 0.6);
}

// The events and the undo line carry the vec2's id, but the records in the group carry the
// component ids, x before y.
TEST(CoreGestures, vec2DragMovesXThenYAndEndsAsOneGroupNamedAfterTheVec2) {
  CoreHarness core;
  const auto x = core.addNumber(0.1), y = core.addNumber(0.2);
  const auto v = core.addVec2(x, y);
  core.dragStarted(v).dragMovedVec2(v, 0.4, 0.5).dragEnded(v);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(x) + " = 0.4", "value " + s(y) + " = 0.5", "undo edit " + s(v)}));
  ASSERT_EQ(lastGroup(core).size(), 2u);
  EXPECT_EQ(std::get<record::NumberValue>(lastGroup(core)[0]).id, x);
  EXPECT_EQ(std::get<record::NumberValue>(lastGroup(core)[1]).id, y);
}

// One registration comes before both values are presented, so a single undo step covers the pair.
TEST(CoreGestures, vec2ResetIsOneGroupCoveringBothComponents) {
  CoreHarness core;
  const auto x = core.addNumber(NumberParam(0.9).withDefault(0.5)), y = core.addNumber(NumberParam(0.9).withDefault(0.25));
  const auto v = core.addVec2(x, y);
  core.reset(v);
  EXPECT_EQ(core.frameText(), (Lines{"undo reset " + s(v), "value " + s(x) + " = 0.5", "value " + s(y) + " = 0.25"}));
  EXPECT_EQ(core.context()->history().groupCount(), 1u);
  EXPECT_EQ(lastGroup(core).size(), 2u);
}

// The ignored move must not open a gesture either; otherwise the end that follows would register
// an edit.
TEST(CoreGestures, vec2MoveOfAnIdThatIsNoVec2IsIgnored) {
  CoreHarness core;
  const auto id = core.addNumber(0.1);
  core.dragMovedVec2(id, 0.4, 0.5).dragEnded(id);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.value(id), 0.1);
}

// Going from 0.5 to 0.9 and then to the default 0.2 is presented like any change, but leaves the
// history empty.
TEST(CoreGestures, remoteControlSetsAndResetsWithoutUndo) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withDefault(0.2));
  core.rcSet(id, 0.5);
  EXPECT_TRUE(core.frame().empty()) << "a set to the current value presents nothing";
  core.rcSet(id, 0.9).rcReset(id);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.9", "value " + s(id) + " = 0.2"}));
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
}

// A remote-control id is taken literally. Setting v writes an entry under v and leaves the
// components alone, whereas a vec2 drag would write x and y.
TEST(CoreGestures, remoteControlNeverExpandsVec2NorTouchesGestures) {
  CoreHarness core;
  const auto x = core.addNumber(0.1), y = core.addNumber(0.2);
  const auto v = core.addVec2(x, y);
  core.rcSet(v, 0.7);
  core.frame();
  EXPECT_EQ(core.value(v), 0.7) << "the vec2 id itself gets a value entry";
  EXPECT_EQ(core.value(x), 0.1);
  core.rcSet(x, 0.3).dragEnded(x);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(x) + " = 0.3"})) << "a remote-control set opens no gesture";
}

// Id 777 was never issued and reads 0 at first, so the first NaN is a change. The second is one
// too, because NaN compares unequal even to itself. That is also why the value is checked with
// isnan and not by equality.
TEST(CoreGestures, unknownIdsGetEntriesAndNaNAlwaysDiffers) {
  CoreHarness core;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  core.rcSet(777, nan).rcSet(777, nan);
  EXPECT_EQ(core.frame().size(), 2u) << "NaN never equals the old value";
  EXPECT_TRUE(std::isnan(core.value(777)));
}
