// Event records, their constructors and the event sender.
#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

using core_test::CoreHarness;

// The variant bodies share one union that starts at offset 8, after the tag. A field's place in
// the record is therefore the union member's offset plus the field's offset in its body: x of a
// vec2 move is 8 + 8 = 16 and y is 8 + 16 = 24, which with its 8 bytes gives the size of 32.
TEST(CoreEvents, recordLayoutsMatchTheFlatInterface) {
  EXPECT_EQ(sizeof(HZXUIEvent), 32u);
  EXPECT_EQ(sizeof(HZXRCEvent), 24u);
  EXPECT_EQ(offsetof(HZXUIEvent, tag), 0u);
  EXPECT_EQ(offsetof(HZXUIEvent, drag_moved_vec2) + offsetof(HZXUIEvent_DragMovedVec2_Body, param_id), 8u);
  EXPECT_EQ(offsetof(HZXUIEvent, drag_moved_vec2) + offsetof(HZXUIEvent_DragMovedVec2_Body, command), 10u);
  EXPECT_EQ(offsetof(HZXUIEvent, drag_moved_vec2) + offsetof(HZXUIEvent_DragMovedVec2_Body, x), 16u);
  EXPECT_EQ(offsetof(HZXUIEvent, drag_moved_vec2) + offsetof(HZXUIEvent_DragMovedVec2_Body, y), 24u);
  EXPECT_EQ(offsetof(HZXUIEvent, drag_moved_number) + offsetof(HZXUIEvent_DragMovedNumber_Body, value), 16u);
  EXPECT_EQ(offsetof(HZXUIEvent, save_snapshot), 8u);
  EXPECT_EQ(offsetof(HZXUIEvent, snapshot_pad_drag_moved) + offsetof(HZXUIEvent_SnapshotPadDragMoved_Body, y), 16u);
  EXPECT_EQ(offsetof(HZXRCEvent, set) + offsetof(HZXRCEvent_Set_Body, value), 16u);
  // Here the value comes first in the body and the axis after it, while in Set the id comes first
  // and pushes the value to 16.
  EXPECT_EQ(offsetof(HZXRCEvent, snapshot_interpolate) + offsetof(HZXRCEvent_SnapshotInterpolate_Body, value), 8u);
  EXPECT_EQ(offsetof(HZXRCEvent, snapshot_interpolate) + offsetof(HZXRCEvent_SnapshotInterpolate_Body, axis), 16u);
}

// A caller through the flat interface (another language, a symbol looked up at run time) passes the
// Command flag as a byte.
using DragMovedNumber = HZXUIEvent* (*)(HZXUIEvent*, uint16_t, uint8_t, double);
using DragMovedVec2 = HZXUIEvent* (*)(HZXUIEvent*, uint16_t, uint8_t, double, double);

// The calls go through pointers whose flag parameter is a byte. With a bool parameter the compiler
// would turn 2 into 1 before the call, and the constructor's own conversion would go untested. A
// changed signature also fails to compile here.
TEST(CoreEvents, dragMovedStoresOneForAnyCommandFlagOthersStoreTheByte) {
  const DragMovedNumber moveNumber = &hzx_core_ui_event_drag_moved_number;
  const DragMovedVec2 moveVec2 = &hzx_core_ui_event_drag_moved_vec2;
  // The first three flags have their lowest bit clear, so a constructor that kept only that bit
  // would store 0. One that copied the byte would fail on all four.
  for (const uint8_t flag : {uint8_t{2}, uint8_t{0x80}, uint8_t{0xFE}, uint8_t{0xFF}}) {
    HZXUIEvent e{};
    moveNumber(&e, 7, flag, 0.5);
    EXPECT_EQ(e.drag_moved_number.command, 1) << "flag " << int(flag);
    moveVec2(&e, 7, flag, 0.5, 0.25);
    EXPECT_EQ(e.drag_moved_vec2.command, 1) << "flag " << int(flag);
  }
  HZXUIEvent e{};
  moveNumber(&e, 7, 0, 0.5);
  EXPECT_EQ(e.drag_moved_number.command, 0);
  // These three keep the byte as given, which matters later: a reset carrying 2 does not count as
  // a Command reset, while a move given 2 carries 1.
  hzx_core_ui_event_drag_started(&e, 7, 2);
  EXPECT_EQ(e.drag_started.command, 2);
  hzx_core_ui_event_drag_ended(&e, 7, 2);
  EXPECT_EQ(e.drag_ended.command, 2);
  hzx_core_ui_event_reset(&e, 7, 2);
  EXPECT_EQ(e.reset.command, 2);
}

// Each constructor returns the pointer it was given, which is what lets callers build and send an
// event in one expression. The records are reused from call to call, so a field that a constructor
// failed to write would still show the previous value.
TEST(CoreEvents, constructorsWriteTheirTagAndFields) {
  HZXRCEvent rc{};
  EXPECT_EQ(hzx_core_rc_event_snapshot_interpolate_y(&rc, 0.25), &rc);
  EXPECT_EQ(rc.tag, HZXRCEvent_SnapshotInterpolate);
  EXPECT_EQ(rc.snapshot_interpolate.value, 0.25);
  EXPECT_EQ(rc.snapshot_interpolate.axis, 1);
  // The axis was 1 from the call before, so reading 0 proves that the x constructor writes it and
  // does not count on zeroed memory.
  hzx_core_rc_event_snapshot_interpolate_x(&rc, 0.75);
  EXPECT_EQ(rc.snapshot_interpolate.axis, 0);
  hzx_core_rc_event_set(&rc, 9, 0.125);
  EXPECT_EQ(rc.tag, HZXRCEvent_Set);
  EXPECT_EQ(rc.set.param_id, 9);
  EXPECT_EQ(rc.set.value, 0.125);
  hzx_core_rc_event_reset(&rc, 10);
  EXPECT_EQ(rc.tag, HZXRCEvent_Reset);
  hzx_core_rc_event_save_snapshot(&rc, 3);
  EXPECT_EQ(rc.tag, HZXRCEvent_SaveSnapshot);
  EXPECT_EQ(rc.save_snapshot.slot, 3);

  HZXUIEvent ui{};
  // These two events carry no data besides their tag, so the tag and the returned pointer are all
  // there is to check.
  const struct {
    HZXUIEvent* (*make)(HZXUIEvent*);
    std::uint8_t tag;
  } bodiless[] = {{hzx_core_ui_event_snapshot_pad_drag_started, HZXUIEvent_SnapshotPadDragStarted},
                  {hzx_core_ui_event_snapshot_pad_drag_ended, HZXUIEvent_SnapshotPadDragEnded}};
  for (const auto& c : bodiless) {
    EXPECT_EQ(c.make(&ui), &ui);
    EXPECT_EQ(ui.tag, c.tag);
  }
  hzx_core_ui_event_snapshot_pad_drag_moved(&ui, 0.5, 0.75);
  EXPECT_EQ(ui.tag, HZXUIEvent_SnapshotPadDragMoved);
  EXPECT_EQ(ui.snapshot_pad_drag_moved.x, 0.5);
  EXPECT_EQ(ui.snapshot_pad_drag_moved.y, 0.75);
  hzx_core_ui_event_save_snapshot(&ui, 2);
  EXPECT_EQ(ui.tag, HZXUIEvent_SaveSnapshot);
  EXPECT_EQ(ui.save_snapshot.slot, 2);
}

// The vec2 move fills offsets 16 to 31 with x and y. Reset needs only the tag, the id and the
// command byte, all below 16, so the upper half must come through unchanged.
TEST(CoreEvents, aConstructorLeavesOtherVariantsBytesAlone) {
  HZXUIEvent e;
  std::memset(&e, 0, sizeof e);
  hzx_core_ui_event_drag_moved_vec2(&e, 3, true, 0.5, 0.25);
  unsigned char before[32];
  std::memcpy(before, &e, sizeof e);
  hzx_core_ui_event_reset(&e, 4, 0);
  unsigned char after[32];
  std::memcpy(after, &e, sizeof e);
  EXPECT_EQ(std::memcmp(before + 16, after + 16, 16), 0) << "Reset overwrote bytes from offset 16 on";
  EXPECT_EQ(after[0], HZXUIEvent_Reset);
}

// Each thread sends 1 to 250 to its own parameter. Starting at 1 matters: a move to the current
// value, here 0, presents nothing, and the count would fall short of 4 * 250 = 1000.
TEST(CoreEventSender, eventsFromManyThreadsAllArriveInEachThreadsOrder) {
  CoreHarness core;
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  std::vector<std::uint16_t> ids;
  for (int t = 0; t < kThreads; ++t) ids.push_back(core.addNumber(0.0));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HZXCoreEventSender* own = nullptr;
      hzx_core_event_sender_create(core.context(), &own);  // several senders for one context
      for (int i = 1; i <= kEach; ++i) {
        HZXUIEvent e;
        // Odd threads use a sender of their own and even ones share the harness's sender, so both
        // ways of sending concurrently are covered.
        hzx_core_event_sender_send_ui(t % 2 ? own : core.sender(), *hzx_core_ui_event_drag_moved_number(&e, ids[t], false, i));
      }
      // The thread's own sender is freed before the update runs, and its events must still arrive:
      // what is queued does not depend on the sender staying alive.
      hzx_core_event_sender_free(own);
    });
  }
  // Joining first means everything has been sent before the single update that must deliver it.
  for (auto& t : threads) t.join();
  const auto calls = core.frame();
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<double> last(kThreads, 0.0);
  for (const auto& call : calls) {
    const int t = static_cast<int>(std::find(ids.begin(), ids.end(), call.update.param_number.param_id) - ids.begin());
    ASSERT_LT(t, kThreads);
    // Threads may interleave freely, but within one thread each value must be the last plus 1,
    // which catches a lost, repeated or swapped event.
    EXPECT_EQ(call.update.param_number.value, last[t] + 1) << "events of one thread out of order";
    last[t] = call.update.param_number.value;
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(core.value(ids[t]), kEach);
}

// A sender may outlive its context. There is nothing to read back, so the test passes by getting
// through the sends and by freeing the sender after the context. Freeing a null sender is allowed
// too.
TEST(CoreEventSender, sendingAfterTheContextIsFreedIsDropped) {
  HZXCoreContext* context = nullptr;
  hzx_core_context_create(&context, CorePresenterSender{nullptr, nullptr, nullptr});
  HZXCoreEventSender* sender = nullptr;
  hzx_core_event_sender_create(context, &sender);
  hzx_core_context_free(context);
  HZXUIEvent ui;
  HZXRCEvent rc;
  hzx_core_event_sender_send_ui(sender, *hzx_core_ui_event_reset(&ui, 1, 0));
  hzx_core_event_sender_send_rc(sender, *hzx_core_rc_event_set(&rc, 1, 0.5));
  hzx_core_event_sender_send_undo(sender, HZX_UNDO_REQUEST_UNDO);
  hzx_core_event_sender_free(sender);
  hzx_core_event_sender_free(nullptr);
}

// Sending needs a real sender, unlike freeing, and a null one stops the process for all three
// kinds of event.
TEST(CoreEventSenderDeathTest, nullSenderEndsTheProcess) {
  HZXUIEvent ui{};
  HZXRCEvent rc{};
  EXPECT_DEATH(hzx_core_event_sender_send_ui(nullptr, ui), "assertion failed: !sender.is_null\\(\\)");
  EXPECT_DEATH(hzx_core_event_sender_send_rc(nullptr, rc), "assertion failed: !sender.is_null\\(\\)");
  EXPECT_DEATH(hzx_core_event_sender_send_undo(nullptr, 0), "assertion failed: !sender.is_null\\(\\)");
}
