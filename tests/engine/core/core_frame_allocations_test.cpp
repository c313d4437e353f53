// The frame loop allocates nothing: once warmed up, an update that drains drag moves, a pad drag
// of a whole rack or remote-control sets makes no heap allocation.
#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;

// Kept out of line: where the compiler inlines a replaced new and delete into one caller it would
// pair the operator new it sees with the free below and warn of a mismatched pair.
[[gnu::noinline]] void* allocate(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

using core_test::CoreHarness;
using core_test::NumberParam;

namespace {

// Counts only what hzx_core_context_update itself allocates; the presenter here records nothing.
std::size_t allocationsOfOneUpdate(HZXCoreContext* context) {
  allocations = 0;
  counting = true;
  hzx_core_context_update(context);
  counting = false;
  return allocations;
}

void silentPresent(void*, HZXUpdate) {}
void silentUndo(void*, HZXUndoAction) {}

struct SilentRack {
  SilentRack() {
    hzx_core_context_create(&context, CorePresenterSender{&silentPresent, &silentUndo, nullptr});
    hzx_core_event_sender_create(context, &sender);
    for (int i = 0; i < 400; ++i) {
      const std::uint16_t id = hzx_core_create_id(context);
      ids.push_back(id);
      hzx_core_param_number_value_set(context, id, i / 400.0);
      for (std::uint8_t s = 0; s < 4; ++s) hzx_core_snapshots_value_set(context, id, s, ((i + 7 * s) % 13) / 13.0);
    }
    hzx_core_snapshots_status_set(context, 1);
  }
  ~SilentRack() {
    hzx_core_event_sender_free(sender);
    hzx_core_context_free(context);
  }
  HZXCoreContext* context = nullptr;
  HZXCoreEventSender* sender = nullptr;
  std::vector<std::uint16_t> ids;
};

}  // namespace

TEST(CoreFrameAllocations, idleUpdateAllocatesNothing) {
  SilentRack rack;
  hzx_core_context_update(rack.context);
  EXPECT_EQ(allocationsOfOneUpdate(rack.context), 0u);
}

TEST(CoreFrameAllocations, padDragFrameOfAWholeRackAllocatesNothing) {
  SilentRack rack;
  HZXUIEvent e;
  hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_snapshot_pad_drag_started(&e));
  for (int frame = 0; frame < 200; ++frame) {
    const double t = frame / 200.0;
    hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_snapshot_pad_drag_moved(&e, t, 1 - t));
    const std::size_t count = allocationsOfOneUpdate(rack.context);
    if (frame >= 10) {
      ASSERT_EQ(count, 0u) << "frame " << frame;
    }
  }
}

TEST(CoreFrameAllocations, dragMovesAndRemoteControlSetsAllocateNothing) {
  SilentRack rack;
  HZXUIEvent ui;
  HZXRCEvent rc;
  for (int frame = 0; frame < 100; ++frame) {
    for (int i = 0; i < 20; ++i) {
      const std::uint16_t id = rack.ids[static_cast<std::size_t>(i)];
      hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_drag_moved_number(&ui, id, false, (frame + i) / 100.0));
      hzx_core_event_sender_send_rc(rack.sender, *hzx_core_rc_event_set(&rc, rack.ids[200 + i], (frame * i) / 50.0));
    }
    const std::size_t count = allocationsOfOneUpdate(rack.context);
    if (frame >= 10) {
      ASSERT_EQ(count, 0u) << "frame " << frame;
    }
  }
}
