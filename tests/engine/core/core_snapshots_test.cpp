// Snapshot saves with the first save's random variation, the pad blend, pad drags and the
// remote-control saves and one-axis moves.
#include "CoreHarness.h"

#include "engine/core/CoreStore.h"
#include "engine/core/HZXCoreContext.h"
#include "engine/core/Pcg64Mcg.h"
#include "engine/core/SeededHash.h"
#include "engine/core/hzx_logging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using core_test::CoreHarness;
using core_test::NumberParam;
using core_test::number;
using hzx_core::CoreChanges;
using hzx_core::CoreStore;
using hzx_core::random::Pcg64Mcg;
using Lines = std::vector<std::string>;
namespace change = hzx_core::change;

namespace {

std::string s(std::uint16_t id) { return std::to_string(id); }

// The changes an operation made, including those that are never presented.
Lines describeChanges(const CoreChanges& changes) {
  Lines out;
  for (const auto& c : changes) {
    // get_if returns null unless the change holds the type asked for, so the first matching branch
    // describes it.
    if (const auto* n = std::get_if<change::NumberValue>(&c)) {
      out.push_back("value " + s(n->id) + " " + number(n->oldValue) + "->" + number(n->newValue));
    } else if (const auto* v = std::get_if<change::SnapshotValue>(&c)) {
      out.push_back("slot " + std::to_string(v->slot) + " of " + s(v->id) + " " + number(v->oldValue) + "->" +
                    number(v->newValue));
    } else if (const auto* p = std::get_if<change::SnapshotsPosition>(&c)) {
      out.push_back("pad " + number(p->oldX) + "," + number(p->oldY) + "->" + number(p->newX) + "," + number(p->newY));
    } else if (const auto* st = std::get_if<change::SnapshotsStatus>(&c)) {
      out.push_back("status " + std::to_string(st->oldStatus) + "->" + std::to_string(st->newStatus));
    } else if (const auto* w = std::get_if<change::SnapshotsWrite>(&c)) {
      out.push_back("write " + std::to_string(w->slot) + (w->automatic ? " auto" : ""));
    } else {
      // What is left here is NumberValueAndSnapshots, which is named without its numbers.
      out.push_back("value and slots");
    }
  }
  return out;
}

// Writes straight into the store, past the event channel, and sets no attributes. A test that
// wants random variation has to set the probability and the range itself.
void addSnapshotParam(CoreStore& store, std::uint16_t id, double value, double s0, double s1, double s2, double s3) {
  store.setValue(id, value);
  const double slots[4] = {s0, s1, s2, s3};
  for (std::uint8_t slot = 0; slot < 4; ++slot) store.setSnapshotValue(id, slot, slots[slot]);
}

}  // namespace

TEST(CoreRandom, pcg64McgMatchesTheReferenceSequence) {
  // Reference output of the 128-bit MCG with XSL-RR output, seeded with 42.
  Pcg64Mcg random(0, 42);
  // Six outputs in a row also check how the state advances, which a single matching number would
  // not.
  const std::uint64_t expected[] = {0x63b4a3a813ce700aULL, 0x382954200617ab24ULL, 0xa7fd85ae3fe950ceULL,
                                    0xd715286aa2887737ULL, 0x60c92fee2e59f32cULL, 0x84c4e96beff30017ULL};
  for (const std::uint64_t e : expected) EXPECT_EQ(random.nextU64(), e);
}

TEST(CoreRandom, unitSamplesStayWithinZeroAndOne) {
  // The seed differs from run to run, so the checks must hold for any sequence. The limits 0 and 1
  // are hard. The spread check is statistical: the chance that 10000 even draws all miss the
  // lowest hundredth is 0.99^10000, about 1e-44.
  Pcg64Mcg random = Pcg64Mcg::fromSystemEntropy();
  double lo = 1.0, hi = 0.0;
  for (int i = 0; i < 10000; ++i) {
    const double u = random.nextUnitInclusive();
    ASSERT_GE(u, 0.0);
    ASSERT_LE(u, 1.0);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_LT(lo, 0.01);
  EXPECT_GT(hi, 0.99);
}

TEST(CoreRandom, eachHashMapInstanceIsSeededOnItsOwn) {
  const hzx_core::SeededHash a, b;
  int same = 0;
  for (std::uint16_t id = 0; id < 64; ++id) same += a(id) == b(id) ? 1 : 0;
  // One chance match among the 64 ids is tolerated; two or more count as a shared seed.
  EXPECT_LT(same, 2) << "two maps hash ids alike: their iteration order would be shared";
}

TEST(CoreSnapshots, randomVariationWindowTable) {
  struct Case {
    // lo and hi are the results for the draws 0 and 1, the two ends of the window. The window has
    // the width w = min + 0.4 * (max - min) and is centred on cur before it is shifted into the
    // range: for 2 to 10 and cur 6, w is 5.2 and the window is 6 - 2.6 to 6 + 2.6.
    double min, max, cur, lo, hi;
  };
  const Case cases[] = {
      {0.0, 1.0, 0.5, 0.3, 0.7},   // the window is 0.4 wide for the range 0 to 1
      {0.0, 1.0, 0.9, 0.6, 1.0},   // 0.7..1.1 shifted down below max
      {0.0, 1.0, 0.1, 0.0, 0.4},   // -0.1..0.3 shifted up above min
      {0.5, 1.0, 0.75, 0.5, 1.0},  // w = 0.7 is wider than the range: the whole range
      {2.0, 10.0, 6.0, 3.4, 8.6},  // w = 5.2, the point 40 % of the way from 2 to 10 (not 40 % of the span, 3.2)
      {2.0, 4.0, 3.0, 2.0, 4.0},   // w = 2.8 is wider than the range 2 to 4: the whole range
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CoreStore::randomVariation(c.cur, c.min, c.max, 0.0), c.lo, 1e-12) << c.min << ".." << c.max << " cur " << c.cur;
    EXPECT_NEAR(CoreStore::randomVariation(c.cur, c.min, c.max, 1.0), c.hi, 1e-12) << c.min << ".." << c.max << " cur " << c.cur;
  }
}

TEST(CoreSnapshots, firstSaveTurnsSnapshotsOnAndFillsTheOtherSlotsInOrder) {
  CoreStore store;
  addSnapshotParam(store, 7, 0.5, 0, 0, 0, 0);  // no attribute record: copied unchanged
  Pcg64Mcg random(1, 2);
  CoreChanges out;
  store.save_all_current_values_to_slot(2, random, out);
  // The saved slot comes first, then the pad jumps to that slot's corner, and only after the
  // status change do the other slots follow in ascending order, marked as automatic. In the
  // corner's position the low bit of the slot number is x and the high bit is y: slot 2 is (0, 1),
  // slot 1 is (1, 0) and slot 3 is (1, 1).
  EXPECT_EQ(describeChanges(out), (Lines{"slot 2 of 7 0->0.5", "pad 0,0->0,1", "write 2", "status 0->1",
                                         "slot 0 of 7 0->0.5", "write 0 auto", "slot 1 of 7 0->0.5", "write 1 auto",
                                         "slot 3 of 7 0->0.5", "write 3 auto"}));
  EXPECT_EQ(store.status(), 1);
}

// The first save draws, slot by slot, one r1 for the parameter and a second draw r2 only when it
// is varied (p > r1); replaying the generator by that rule must give exactly the stored slots.
TEST(CoreSnapshots, firstSaveDrawsR1AlwaysAndR2OnlyForAVariedSlot) {
  int varied = 0, copied = 0;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    CoreStore store;
    addSnapshotParam(store, 7, 0.5, 0, 0, 0, 0);
    auto& a = store.attributesFor(7);
    // With p at 0.5 both outcomes turn up over the 36 automatic slots of the twelve seeds; the two
    // counts at the end make sure that neither branch went untested.
    a.mutationProbability = 0.5;
    a.min = 0.0;
    a.max = 2.0;
    Pcg64Mcg random(seed, 2 * seed);
    // The copy must be made before the save, while both generators are in the same state. From
    // then on each draw here stands for one draw inside the save.
    Pcg64Mcg replay = random;
    CoreChanges out;
    store.save_all_current_values_to_slot(0, random, out);
    for (std::uint8_t slot = 1; slot < 4; ++slot) {
      // The draws are taken in slot order, with a varied slot's r2 before the next slot's r1. Any
      // other order would pair the numbers with the wrong slots.
      const double r1 = replay.nextUnitInclusive();
      double expected = 0.5;
      if (0.5 > r1) {
        // For the range 0 to 2 the window is 0.8 wide, so around 0.5 the result lies between 0.1
        // and 0.9.
        expected = CoreStore::randomVariation(0.5, 0.0, 2.0, replay.nextUnitInclusive());
        ++varied;
      } else {
        ++copied;
      }
      EXPECT_EQ((*store.slotValues(7))[slot], expected) << "seed " << seed << " slot " << int(slot);
    }
    // The slots alone would not reveal an extra draw after the last one; comparing the next output
    // of both generators does.
    EXPECT_EQ(random.nextU64(), replay.nextU64()) << "seed " << seed << ": the save drew a different number of times";
  }
  EXPECT_GT(varied, 0);
  EXPECT_GT(copied, 0);
}

TEST(CoreSnapshots, laterSavesNeverDrawNorChangeTheStatus) {
  CoreStore store;
  addSnapshotParam(store, 7, 0.5, 0, 0, 0, 0);
  // With probability 1 a draw would be certain if the variation ran at all, so unchanged values
  // here mean that it was skipped.
  store.attributesFor(7).mutationProbability = 1.0;
  // Setting the status by hand makes the save below a later one, although the store has not seen a
  // save before.
  store.setStatus(1);
  Pcg64Mcg random(3, 4);
  Pcg64Mcg untouched = random;
  CoreChanges out;
  store.save_all_current_values_to_slot(1, random, out);
  EXPECT_EQ(describeChanges(out), (Lines{"slot 1 of 7 0->0.5", "pad 0,0->1,0", "write 1"}));
  EXPECT_EQ(random.nextU64(), untouched.nextU64()) << "a later save drew random numbers";
}

TEST(CoreSnapshots, savingTheSameSlotTwiceWritesOnlyTheSlotRecord) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.5).withSlots(0, 0, 0, 0));
  core.save(0);
  // Drops the output of the first save, so that the lines checked below belong to the second.
  core.frame();
  EXPECT_EQ(core.slot(id, 0), 0.5);
  core.save(0);
  EXPECT_EQ(core.frameText(), (Lines{"undo save 0", "write 0"}))
      << "the save still registers its (empty) group and flashes its slot";
  // The slot already holds 0.5, the pad already stands at (0, 0) and snapshots are already on, so
  // there is nothing to restore. The write notice itself makes no undo record.
  EXPECT_TRUE(core.context()->history().groups().back().empty());
}

TEST(CoreSnapshots, firstSaveVariationStaysWithinItsWindow) {
  CoreHarness core;
  std::vector<std::uint16_t> ids;
  for (int i = 0; i < 50; ++i) {
    // The values run from 0 to 1 with both ends included, so windows shifted at either limit are
    // covered too: 0 to 0.4 for the first parameter, 0.6 to 1 for the last.
    const double cur = i / 49.0;
    ids.push_back(core.addNumber(NumberParam(cur).withRange(0.0, 1.0).withMutation(1.0).withSlots(0, 0, 0, 0)));
  }
  // A probability of 0 can't be greater than a draw from 0 to 1, so this parameter is copied into
  // every slot.
  const auto fixed = core.addNumber(NumberParam(0.25).withMutation(0.0).withSlots(0, 0, 0, 0));
  core.save(0);
  core.frame();
  int varied = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const double cur = i / 49.0;
    const double lo = CoreStore::randomVariation(cur, 0.0, 1.0, 0.0);
    const double hi = CoreStore::randomVariation(cur, 0.0, 1.0, 1.0);
    EXPECT_EQ(core.slot(ids[i], 0), cur) << "the saved slot holds the value itself";
    for (std::uint8_t slot = 1; slot < 4; ++slot) {
      const double v = core.slot(ids[i], slot);
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
      varied += v != cur ? 1 : 0;
    }
  }
  // There are 150 automatic slots, 50 parameters times 3. The limit leaves room for a draw that
  // happens to land on the current value.
  EXPECT_GT(varied, 100) << "mutation probability 1 must vary (almost) every automatic slot";
  for (std::uint8_t slot = 0; slot < 4; ++slot) EXPECT_EQ(core.slot(fixed, slot), 0.25);
}

TEST(CoreSnapshots, padBlendIsBilinearAtTheCornersAndCentre) {
  CoreHarness core;
  const double s0 = 0.1, s1 = 0.5, s2 = 0.3, s3 = 0.9;
  const auto id = core.addNumber(NumberParam(0.0).withSlots(s0, s1, s2, s3));
  // Pad moves have no effect while snapshots are off, so the status has to be set before the first
  // one.
  hzx_core_snapshots_status_set(core.context(), 1);
  const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  const struct {
    double x, y;
  } points[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5, 0.5}, {0.25, 0.75}, {1.5, -0.5}};
  for (const auto& p : points) {
    core.padMoved(p.x, p.y).frame();
    // The comparison is exact, so the core has to blend in this same order, x first and then y;
    // another order could differ in the last bits.
    EXPECT_EQ(core.value(id), lerp(lerp(s0, s1, p.x), lerp(s2, s3, p.x), p.y)) << p.x << "," << p.y;
  }
  core.padMoved(0, 0).frame();
  EXPECT_EQ(core.value(id), s0);
}

TEST(CoreSnapshots, padMovePresentsPositionThenValues) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.0).withSlots(0, 1, 0, 1));
  hzx_core_snapshots_status_set(core.context(), 1);
  core.padStarted().padMoved(0.5, 0.0);
  EXPECT_EQ(core.frameText(), (Lines{"pad 0.5,0", "value " + s(id) + " = 0.5"}));
  // Overwrites the blended value without moving the pad. The next move therefore has no position
  // to report, but still has a value to put back.
  hzx_core_param_number_value_set(core.context(), id, 0.0);
  core.padMoved(0.5, 0.0);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.5"})) << "a move to the current position re-blends";
}

TEST(CoreSnapshots, padMoveWhileOffChangesNothingAndStartsNoDrag) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.2).withSlots(0, 1, 0, 1));
  core.padMoved(1, 1);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.value(id), 0.2);
  EXPECT_EQ(hzx_core_snapshots_position_get_x(core.context()), 0.0);
  // With no drag open, the end that follows finds nothing to finish.
  EXPECT_FALSE(core.context()->store().padDragOpen());
  core.padEnded();
  EXPECT_TRUE(core.frame().empty());
}

TEST(CoreSnapshots, padDragOfSeveralMovesIsOneGroup) {
  CoreHarness core;
  const auto a = core.addNumber(NumberParam(0.2).withSlots(0, 1, 0, 1));
  const auto b = core.addNumber(NumberParam(0.7).withSlots(1, 0, 1, 0));
  // This parameter has no slots, so the pad must neither move it nor add a record for it.
  const auto plain = core.addNumber(0.4);
  hzx_core_snapshots_status_set(core.context(), 1);
  // A start position away from zero shows that the record's old position is the real one and not a
  // default.
  hzx_core_snapshots_position_set(core.context(), 0.1, 0.1);
  core.padStarted().padMoved(0.3, 0.3).frame();
  core.padMoved(0.6, 0.2).frame();
  core.padMoved(0.8, 0.9).padEnded();
  const auto last = core.frameText();
  EXPECT_EQ(last.back(), "undo pad 0") << "the end registers and presents nothing";
  EXPECT_EQ(std::count(last.begin(), last.end(), "undo pad 0"), 1);
  const auto& group = core.context()->history().groups().back();
  ASSERT_EQ(group.size(), 3u) << "one value record per snapshot parameter and one position record";
  // The two value records may come in either order, so each is matched by its id; the position
  // record follows them.
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& r = std::get<qrvn_undo::record::NumberValue>(group[i]);
    ASSERT_TRUE(r.id == a || r.id == b);
    // Although three moves in three frames changed the value, the record keeps the one from before
    // the first move.
    EXPECT_EQ(r.oldValue, r.id == a ? 0.2 : 0.7) << "the value before the drag";
    EXPECT_EQ(r.newValue, core.value(r.id));
  }
  const auto& pad = std::get<qrvn_undo::record::SnapshotsPosition>(group[2]);
  EXPECT_EQ(pad.oldX, 0.1);
  EXPECT_EQ(pad.oldY, 0.1);
  EXPECT_EQ(pad.newX, 0.8);
  EXPECT_EQ(pad.newY, 0.9);
  EXPECT_EQ(core.value(plain), 0.4);
}

TEST(CoreSnapshots, remoteControlSavesWithoutUndoAndMovesOneAxis) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.4).withSlots(0, 0, 0, 0));
  core.rcSave(3);
  const auto saved = core.frameText();
  // The slot values written first are not presented, so the jump to the corner of slot 3 is the
  // first line.
  EXPECT_EQ(saved.front(), "pad 1,1");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), std::string("undo save 0")), 0);
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
  // The save above has turned snapshots on, without which the one-axis moves below would do
  // nothing.
  hzx_core_snapshots_position_set(core.context(), 0.25, 0.75);
  core.rcInterpolateY(0.5);
  core.frame();
  EXPECT_EQ(hzx_core_snapshots_position_get_x(core.context()), 0.25) << "a y move keeps x";
  EXPECT_EQ(hzx_core_snapshots_position_get_y(core.context()), 0.5);
  core.rcInterpolateX(0.0);
  core.frame();
  EXPECT_EQ(hzx_core_snapshots_position_get_x(core.context()), 0.0);
  EXPECT_EQ(hzx_core_snapshots_position_get_y(core.context()), 0.5) << "an x move keeps y";
  EXPECT_FALSE(core.context()->store().padDragOpen()) << "remote-control moves start no drag";
  (void)id;
}

TEST(CoreSnapshots, remoteControlMoveWhileOffDoesNothing) {
  CoreHarness core;
  core.addNumber(NumberParam(0.4).withSlots(0, 1, 0, 1));
  core.rcInterpolateX(1.0);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(hzx_core_snapshots_position_get_x(core.context()), 0.0);
}

// A save naming a slot above 3 is refused at the update (with a warning) instead of stopping the
// program, and nothing of it is applied.
TEST(CoreSnapshots, saveOfASlotAboveThreeIsRejectedWithNothingApplied) {
  CoreHarness core;
  const auto id = core.addNumber(NumberParam(0.4).withSlots(0, 0, 0, 0));
  // Covers both ways to save, with the first number past the valid slots and the largest that fits
  // in eight bits.
  core.save(4).rcSave(255);
  EXPECT_TRUE(core.frame().empty());
  // The refused saves don't count as the first save either: snapshots stay off.
  EXPECT_EQ(hzx_core_snapshots_status_get(core.context()), 0);
  EXPECT_EQ(core.context()->history().groupCount(), 0u);
  core.save(1).frame();
  EXPECT_EQ(core.slot(id, 1), 0.4) << "the core keeps working after the rejected save";
}

TEST(CoreSnapshots, rejectedSaveOfASlotAboveThreeLogsAWarning) {
  hzx_logging_init();
  CoreHarness core;
  core.addNumber(NumberParam(0.4).withSlots(0, 0, 0, 0));
  core.save(4).rcSave(7);
  // The capture can start after the two saves were sent, because they wait in the queue and are
  // handled, and warned about, in the next frame.
  testing::internal::CaptureStderr();
  core.frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARN"), std::string::npos) << log;
  EXPECT_NE(log.find("slot 4"), std::string::npos) << log;
  EXPECT_NE(log.find("slot 7"), std::string::npos) << log;
}
