// The per-frame update: drain order, dispatch, and when the presenter is called.
#include "CoreHarness.h"

#include "engine/core/HZXCoreContext.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using core_test::CoreHarness;
using core_test::NumberParam;
using Lines = std::vector<std::string>;

namespace {

// Gives an id the decimal form it has in the presenter's text lines, so an expected line can be
// built as "value " + s(id) + " = 0.6".
std::string s(std::uint16_t id) { return std::to_string(id); }

}  // namespace

TEST(CoreUpdate, emptyQueuesCallNoCallback) {
  CoreHarness core;
  // The starting value is not presented: a parameter that exists but got no event gives no line.
  core.addNumber(0.5);
  EXPECT_TRUE(core.frame().empty());
}

TEST(CoreUpdate, movesOfOneFrameApplyInOrderAndOnlyRealChangesArePresented) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  // Starting from 0.5, the first move changes the value to 0.6, the second repeats 0.6 and gives
  // no line, and the third changes it to 0.4. Three events therefore give two lines.
  core.dragMoved(id, 0.6).dragMoved(id, 0.6).dragMoved(id, 0.4);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.6", "value " + s(id) + " = 0.4"}));
}

TEST(CoreUpdate, undoRequestsRunAfterEveryUIEventOfTheFrame) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  // This frame takes the move to 0.7 out of the queue, so its line is missing from the text
  // checked below. The drag stays open until dragEnded.
  core.dragMoved(id, 0.7).frame();
  core.undo();         // sent first ...
  core.dragEnded(id);  // ... but the UI event is applied first, and its group is what the undo reverts
  EXPECT_EQ(core.frameText(), (Lines{"undo edit " + s(id), "value " + s(id) + " = 0.5"}));
  // The drag made one group and the undo reverted it, so the position is back at the start.
  EXPECT_EQ(core.context()->history().position(), 0u);
}

TEST(CoreUpdate, drainsUIThenUndoThenRemoteControlWhateverTheSendOrder) {
  CoreHarness core;
  const auto a = core.addNumber(0.5);
  const auto b = core.addNumber(0.0);
  // Finishes a drag of a in an earlier frame, so the history already holds a group that an undo
  // run too early would revert instead.
  core.drag(a, {0.9}).frame();
  core.rcSet(b, 0.75);        // sent first, applied last
  core.undo();                // reverts the drag of a
  core.drag(b, {0.25});       // sent last, applied first; its group is registered before the undo runs
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(b) + " = 0.25", "undo edit " + s(b), "value " + s(b) + " = 0",
                                     "value " + s(b) + " = 0.75"}));
  EXPECT_EQ(core.value(a), 0.9) << "the undo reverted the newest group, the drag of b";
  EXPECT_EQ(core.value(b), 0.75);
}

TEST(CoreUpdate, remoteControlRunsLastAndWinsTheFrame) {
  CoreHarness core;
  const auto id = core.addNumber(0.5);
  core.rcSet(id, 0.1);
  // The drag has no end in this frame, so the undo finds no finished group and adds no line.
  core.dragMoved(id, 0.9).undo();
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(id) + " = 0.9", "value " + s(id) + " = 0.1"}));
  EXPECT_EQ(core.value(id), 0.1);
}

TEST(CoreUpdate, registrationComesBeforeThePresentationOfTheSameEvent) {
  CoreHarness core;
  // The value starts away from its default, so the reset is a real change from 0.5 to 0 and has a
  // value line to order against.
  const auto id = core.addNumber(NumberParam(0.5).withDefault(0.0).withSlots(0, 0, 0, 0));
  core.reset(id).save(1);
  const auto lines = core.frameText();
  // An ASSERT, because the indexing below would run past the end of a shorter list. Lines after
  // the fourth are left open.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "undo reset " + s(id));
  EXPECT_EQ(lines[1], "value " + s(id) + " = 0");
  EXPECT_EQ(lines[2], "undo save 0");
  EXPECT_EQ(lines[3], "pad 1,0");
}

TEST(CoreUpdate, callbacksRunOnTheUpdatingThreadWhileOthersSend) {
  CoreHarness core;
  const auto id = core.addNumber(0.0);
  std::thread main([&] {
    for (int i = 1; i <= 100; ++i) core.dragMoved(id, i);
    core.dragEnded(id);
  });
  std::thread remote([&] {
    for (int i = 0; i < 100; ++i) core.rcSet(id, -1.0);
  });
  // Both senders are joined before the render thread starts, so all 201 events (100 moves, one
  // end, 100 remote sets) are queued for the one frame.
  main.join();
  remote.join();
  std::thread render([&] { core.frame(); });
  // The id must be read before join, because a joined std::thread gives the id of no thread.
  const auto renderId = render.get_id();
  render.join();
  EXPECT_EQ(core.presenter().callingThread(), renderId);
  EXPECT_EQ(core.value(id), -1.0) << "remote-control events of the frame come after the UI events";
  // The hundred moves and their end form one group, and the remote-control sets add none.
  EXPECT_EQ(core.context()->history().groupCount(), 1u);
}

TEST(CoreUpdate, eventsSentFromACallbackJoinTheirPhaseOrTheNextFrame) {
  CoreHarness core;
  const auto a = core.addNumber(0.0);
  const auto b = core.addNumber(0.0);
  // The hook runs while a = 1 is being presented, in the middle of the UI phase, so both events it
  // sends still find their phase open.
  core.presenter().onNextUpdate([&] {
    core.dragMoved(b, 0.5);  // UI phase still running: applied in this update
    core.rcSet(a, 0.25);     // remote-control phase still to come: applied in this update
  });
  core.dragMoved(a, 1.0);
  EXPECT_EQ(core.frameText(), (Lines{"value " + s(a) + " = 1", "value " + s(b) + " = 0.5", "value " + s(a) + " = 0.25"}));
}

TEST(CoreUpdateDeathTest, reenteringTheUpdateFromACallbackEndsTheProcess) {
  CoreHarness core;
  const auto id = core.addNumber(0.0);
  core.presenter().onNextUpdate([&] { hzx_core_context_update(core.context()); });
  core.dragMoved(id, 1.0);
  EXPECT_DEATH(core.frame(), "from inside its own update");
}

TEST(CoreUpdateDeathTest, eventWithAnUnknownTagEndsTheProcess) {
  CoreHarness core;
  HZXUIEvent ui{};
  ui.tag = 9;
  // The send stands outside EXPECT_DEATH: it accepts the unknown tag, and the process ends when
  // the frame dispatches the event.
  hzx_core_event_sender_send_ui(core.sender(), ui);
  EXPECT_DEATH(core.frame(), "HZXUIEvent with unknown tag 9");
}
