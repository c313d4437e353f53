// The context, its store accessors and the id pool.
#include "CoreHarness.h"

#include "engine/core/HZXCoreContext.h"
#include "engine/core/IdGen.h"
#include "engine/core/hzx_logging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using core_test::CoreHarness;
using core_test::NumberParam;

// The released ids come back as a stack: 5 goes in, then 3, so the next creates answer 3 and then
// 5. Only when nothing released is left does the counter go on, with 8.
TEST(CoreIds, freshContextIssuesIdsInOrderAndRecyclesTheLastReleasedFirst) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  for (std::uint16_t expected = 0; expected < 8; ++expected) {
    EXPECT_EQ(hzx_core_create_id(c), expected);
  }
  hzx_core_release_id(c, 5);
  hzx_core_release_id(c, 3);
  EXPECT_EQ(hzx_core_create_id(c), 3);
  EXPECT_EQ(hzx_core_create_id(c), 5);
  EXPECT_EQ(hzx_core_create_id(c), 8);
}

// Ids are released exactly once; a second release would give one id to two parameters.
TEST(CoreIds, releasingAnIdNotInUseIsIgnored) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  const std::uint16_t a = hzx_core_create_id(c);
  const std::uint16_t b = hzx_core_create_id(c);
  hzx_core_release_id(c, a);
  // The release before this one already put a back. Were it put back again, first and second would
  // both be a, and two parameters would share one value entry.
  hzx_core_release_id(c, a);    // double release
  hzx_core_release_id(c, 900);  // never issued
  const std::uint16_t first = hzx_core_create_id(c);
  const std::uint16_t second = hzx_core_create_id(c);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a) << "a doubly released id was handed out twice";
  EXPECT_NE(second, 900) << "an id never issued entered the pool";
  EXPECT_NE(second, b);
}

// The valid release comes before the capture starts, so the captured text holds only what the two
// ignored releases wrote.
TEST(CoreIds, releasingAnIdNotInUseLogsAWarningNamingIt) {
  hzx_logging_init();
  CoreHarness core;
  const std::uint16_t a = hzx_core_create_id(core.context());
  hzx_core_release_id(core.context(), a);
  testing::internal::CaptureStderr();
  hzx_core_release_id(core.context(), a);
  hzx_core_release_id(core.context(), 900);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARN"), std::string::npos) << log;
  // The comma ends the number, so a short id cannot match the front of a longer one: "id 9" would
  // be found in "id 900,", but "id 9," is not.
  EXPECT_NE(log.find("id " + std::to_string(a) + ","), std::string::npos) << log;
  EXPECT_NE(log.find("id 900,"), std::string::npos) << log;
}

// The loop takes 65535 ids, 0 to 0xFFFE. The value 0xFFFF is never issued, and asking for one more
// id ends the process instead of wrapping round to 0, which is still in use.
TEST(CoreIds, idGenIssuesEveryIdBelowFFFFThenStops) {
  hzx_core::ids::IdGen ids;
  for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
    ASSERT_EQ(ids.create(), i);
  }
  // The dying call runs in a child process, so ids here keeps its state, still exhausted, for the
  // release and create that follow.
  EXPECT_DEATH(ids.create(), "IdGen registered too many ids");
  ASSERT_TRUE(ids.release(7));
  EXPECT_EQ(ids.create(), 7) << "a released id can still be issued after the counter ran out";
}

// The same limit reached through a context. The harness constructor takes no id itself, so exactly
// 0xFFFF creates use up the pool and the next one dies.
TEST(CoreIdsDeathTest, exhaustedPoolThroughTheFlatInterfaceEndsTheProcess) {
  CoreHarness core;
  for (std::uint32_t i = 0; i < 0xFFFF; ++i) hzx_core_create_id(core.context());
  EXPECT_DEATH(hzx_core_create_id(core.context()), "IdGen registered too many ids");
}

// Id 42 was never issued by the pool. The store does not ask for that: a read of an unknown id
// answers 0 and a write makes the entry.
TEST(CoreStore, unknownIdsReadZeroAndWritesCreateEntries) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  EXPECT_EQ(hzx_core_param_number_value_get(c, 42), 0.0);
  hzx_core_param_number_value_set(c, 42, 0.75);
  EXPECT_EQ(hzx_core_param_number_value_get(c, 42), 0.75);
  hzx_core_param_number_value_set(c, 42, 7.5);
  EXPECT_EQ(hzx_core_param_number_value_get(c, 42), 7.5) << "values are never clamped";
  hzx_core_param_number_delete(c, 1234);  // unknown: nothing happens
  hzx_core_param_vec2_delete(c, 1234);
}

// The first attribute write makes the whole record, with 0 for the default value and the minimum
// and 0.3 for the mutation probability, then changes the one field that was asked for.
TEST(CoreStore, writingOneAttributeLeavesTheOthersAtTheirDefaults) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  const std::uint16_t id = core.addNumber(0.5);
  EXPECT_EQ(c->store().attributes(id), nullptr) << "no record before the first attribute write";
  hzx_core_param_number_max_value_set(c, id, 10.0);
  // This pointer is kept while the later setters run, and their results are read through it, so
  // those writes must update the record in place and not replace it.
  const hzx_core::NumberAttributes* a = c->store().attributes(id);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->defaultValue, 0.0);
  EXPECT_EQ(a->min, 0.0);
  EXPECT_EQ(a->max, 10.0);
  EXPECT_EQ(a->mutationProbability, 0.3);
  hzx_core_param_number_min_value_set(c, id, 20.0);
  EXPECT_EQ(a->min, 20.0) << "min above max is stored unchanged";
  EXPECT_EQ(a->max, 10.0);
  hzx_core_param_number_set_default_value(c, id, 0.25);
  hzx_core_param_number_mutation_probability_set(c, id, 0.9);
  EXPECT_EQ(a->defaultValue, 0.25);
  EXPECT_EQ(a->mutationProbability, 0.9);
  EXPECT_EQ(core.value(id), 0.5) << "attributes never clamp the value";
}

// The slots are filled while snapshots are off. Being off hides them from the accessor but does
// not discard them: once the status is set, the same slots read 0.1 and 0.4.
TEST(CoreStore, slotValuesReadZeroWhileSnapshotsAreOff) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  const std::uint16_t id = core.addNumber(NumberParam(0.5).withSlots(0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(hzx_core_snapshots_status_get(c), 0);
  for (std::uint8_t s = 0; s < 4; ++s) EXPECT_EQ(core.slot(id, s), 0.0);
  // Using 2 instead of 1 shows two things: the byte is not reduced to 0 or 1, and a status other
  // than 1 also makes the slots readable.
  hzx_core_snapshots_status_set(c, 2);
  EXPECT_EQ(hzx_core_snapshots_status_get(c), 2) << "the status byte is stored unchanged";
  EXPECT_EQ(core.slot(id, 0), 0.1);
  EXPECT_EQ(core.slot(id, 3), 0.4);
  EXPECT_EQ(core.slot(999, 1), 0.0);
}

// The accessor changes only the stored position. Blending and presenting belong to pad events, so
// the number stays at 0.5 and the next update makes no call.
TEST(CoreStore, directPadWriteMovesThePadSilently) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  const std::uint16_t id = core.addNumber(NumberParam(0.5).withSlots(0, 1, 0, 1));
  hzx_core_snapshots_status_set(c, 1);
  hzx_core_snapshots_position_set(c, 0.25, 0.75);
  EXPECT_EQ(hzx_core_snapshots_position_get_x(c), 0.25);
  EXPECT_EQ(hzx_core_snapshots_position_get_y(c), 0.75);
  EXPECT_EQ(core.value(id), 0.5) << "a direct pad write blends nothing";
  EXPECT_TRUE(core.frame().empty()) << "a direct pad write presents nothing";
}

// Both parameters start out identical, so any difference at the end comes from the delete. The
// kept one also proves that the pad move really ran: at (1, 0) it goes from 0.5 to 1.0.
TEST(CoreStore, deletedSnapshotParameterLeavesThePad) {
  CoreHarness core;
  HZXCoreContext* c = core.context();
  const std::uint16_t kept = core.addNumber(NumberParam(0.5).withSlots(0, 1, 0, 1));
  const std::uint16_t gone = core.addNumber(NumberParam(0.5).withSlots(0, 1, 0, 1));
  hzx_core_snapshots_status_set(c, 1);
  hzx_core_param_number_delete(c, gone);
  EXPECT_EQ(core.slot(gone, 1), 0.0);
  // Both events are handled by the one update that follows, the move before the save.
  core.padMoved(1, 0).save(2);
  core.frame();
  EXPECT_EQ(core.value(kept), 1.0);
  EXPECT_EQ(core.value(gone), 0.0) << "a pad move must not blend a deleted parameter";
  // Slots read 0 whenever snapshots are off, so the status is set on before the read; otherwise a
  // 0 would say nothing about the save.
  hzx_core_snapshots_status_set(c, 1);
  EXPECT_EQ(core.slot(gone, 2), 0.0) << "a save must not write a deleted parameter";
}

TEST(CoreStore, vec2CreatedTwiceKeepsOnlyTheSecondPair) {
  CoreHarness core;
  const std::uint16_t x1 = core.addNumber({}), y1 = core.addNumber({});
  const std::uint16_t x2 = core.addNumber({}), y2 = core.addNumber({});
  // The id is taken by hand because both creates below must use the same one.
  const std::uint16_t v = hzx_core_create_id(core.context());
  hzx_core_param_vec2_create(core.context(), v, x1, y1);
  hzx_core_param_vec2_create(core.context(), v, x2, y2);
  core.dragMovedVec2(v, 0.3, 0.6).frame();
  EXPECT_EQ(core.value(x1), 0.0);
  EXPECT_EQ(core.value(y1), 0.0);
  EXPECT_EQ(core.value(x2), 0.3);
  EXPECT_EQ(core.value(y2), 0.6);
  // Deleting the vec2 removes only the link to its components. The numbers x2 and y2 keep their
  // entries, so x2 still reads 0.3 after the ignored move.
  hzx_core_param_vec2_delete(core.context(), v);
  core.dragMovedVec2(v, 0.9, 0.9).frame();
  EXPECT_EQ(core.value(x2), 0.3) << "a deleted vec2 is no longer expanded";
}

// Only the free call accepts a null context. The others checked here stop the process with the
// same message, which pins the null check as the first thing that fails in them.
TEST(CoreContextDeathTest, nullContextEndsTheProcess) {
  hzx_core_context_free(nullptr);  // allowed
  // The text is a regular expression, so the parentheses are escaped; unescaped they would be read
  // as an empty group.
  const char* message = "assertion failed: !context.is_null\\(\\)";
  HZXCoreEventSender* sender = nullptr;
  EXPECT_DEATH(hzx_core_context_update(nullptr), message);
  EXPECT_DEATH(hzx_core_create_id(nullptr), message);
  EXPECT_DEATH(hzx_core_release_id(nullptr, 1), message);
  EXPECT_DEATH(hzx_core_param_number_value_get(nullptr, 1), message);
  EXPECT_DEATH(hzx_core_param_number_value_set(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_param_number_set_default_value(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_param_number_min_value_set(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_param_number_max_value_set(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_param_number_mutation_probability_set(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_param_number_delete(nullptr, 1), message);
  EXPECT_DEATH(hzx_core_param_vec2_create(nullptr, 1, 2, 3), message);
  EXPECT_DEATH(hzx_core_param_vec2_delete(nullptr, 1), message);
  EXPECT_DEATH(hzx_core_snapshots_value_get(nullptr, 1, 0), message);
  EXPECT_DEATH(hzx_core_snapshots_value_set(nullptr, 1, 0, 0), message);
  EXPECT_DEATH(hzx_core_snapshots_status_get(nullptr), message);
  EXPECT_DEATH(hzx_core_snapshots_status_set(nullptr, 1), message);
  EXPECT_DEATH(hzx_core_snapshots_position_get_x(nullptr), message);
  EXPECT_DEATH(hzx_core_snapshots_position_get_y(nullptr), message);
  EXPECT_DEATH(hzx_core_snapshots_position_set(nullptr, 0, 0), message);
  EXPECT_DEATH(hzx_core_event_sender_create(nullptr, &sender), message);
}

// Slots run from 0 to 3, so 4 is the first value out of range and 200 lies far beyond. No
// parameter exists and snapshots are off, yet both calls die: the bound holds even where a valid
// slot would simply read 0.
TEST(CoreContextDeathTest, slotAboveThreeInAnAccessorEndsTheProcess) {
  CoreHarness core;
  EXPECT_DEATH(hzx_core_snapshots_value_get(core.context(), 0, 4), "index out of bounds");
  EXPECT_DEATH(hzx_core_snapshots_value_set(core.context(), 0, 200, 1.0), "index out of bounds");
}
