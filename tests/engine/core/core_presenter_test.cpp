// The presenter channel: record layouts, conversion of changes, connect and disconnect, and a
// context without a receiver.
#include "CoreHarness.h"

#include "engine/core/CorePresenter.h"

#include <gtest/gtest.h>

#include <cstddef>

using core_test::CoreHarness;
using core_test::describe;
using core_test::NumberParam;
using core_test::PresenterCall;
using hzx_core::CoreChanges;
using hzx_core::presenter::CorePresenter;
namespace change = hzx_core::change;

// Each sum adds the offset of a body inside HZXUpdate to the offset of a field inside that body,
// which gives the field's distance from the start of the record. A field that changes its type or
// place fails here instead of being misread by a receiver built for the flat layout.
TEST(CorePresenter, recordLayoutsMatchTheFlatInterface) {
  EXPECT_EQ(sizeof(HZXUpdate), 32u);
  EXPECT_EQ(offsetof(HZXUpdate, param_number) + offsetof(HZXUpdate_ParamNumber_Body, param_id), 8u);
  EXPECT_EQ(offsetof(HZXUpdate, param_number) + offsetof(HZXUpdate_ParamNumber_Body, value), 16u);
  EXPECT_EQ(offsetof(HZXUpdate, param_number) + offsetof(HZXUpdate_ParamNumber_Body, with_snapshots), 24u);
  EXPECT_EQ(offsetof(HZXUpdate, snapshots_position) + offsetof(HZXUpdate_SnapshotsPosition_Body, y), 16u);
  EXPECT_EQ(offsetof(HZXUpdate, snapshots_write) + offsetof(HZXUpdate_SnapshotsWrite_Body, automatic), 9u);
  EXPECT_EQ(sizeof(HZXUndoAction), 4u);
  EXPECT_EQ(offsetof(HZXUndoAction, param_id), 2u);
  EXPECT_EQ(sizeof(CorePresenterSender), 3 * sizeof(void*));
  EXPECT_EQ(offsetof(CorePresenterSender, user_data), 2 * sizeof(void*));
}

namespace {

// The recorder has to outlive the call, because the table it hands out carries its address in
// user_data. The calls are taken out after the update, once they have been recorded.
std::vector<std::string> presented(const CoreChanges& changes) {
  core_test::RecordingPresenter recorder;
  CorePresenter(recorder.table()).present_core_update(changes);
  return describe(recorder.take());
}

}  // namespace

TEST(CorePresenter, eachChangeBecomesOneUpdateInOrderExceptSlotValues) {
  const CoreChanges changes{
      change::NumberValue{3, 0.1, 0.5},
      change::SnapshotValue{1, 3, 0.0, 0.5},
      change::NumberValueAndSnapshots{4, 0.0, 0.25, {}},
      change::SnapshotsPosition{0, 1, 0, 0.5},
      change::SnapshotsStatus{0, 2},
      change::SnapshotsWrite{2, false},
      change::SnapshotsWrite{0, true},
  };
  // Seven changes give six lines: the SnapshotValue between the two number values leaves no trace
  // and the rest keep their order. The lines carry the new values, so 0.1 to 0.5 reads "value 3 =
  // 0.5"; "all" marks the change that also covers the slots.
  EXPECT_EQ(presented(changes), (std::vector<std::string>{"value 3 = 0.5", "value 4 = 0.25 all", "pad 1,0.5",
                                                           "status 2", "write 2", "write 0 auto"}));
}

TEST(CorePresenter, onlySlotValueChangesPresentNothing) {
  EXPECT_TRUE(presented({change::SnapshotValue{0, 1, 0, 1}, change::SnapshotValue{3, 2, 0, 1}}).empty());
}

TEST(CorePresenter, connectCopiesAndDisconnectZeroesAllThreeWords) {
  core_test::RecordingPresenter recorder;
  // The table starts out null, so the checks after connect can pass only if the words were copied.
  CorePresenterSender table{nullptr, nullptr, nullptr};
  core_presenter_sender_connect(&table, recorder.table());
  EXPECT_EQ(table.user_data, &recorder);
  EXPECT_NE(table.present_update, nullptr);
  EXPECT_NE(table.register_undo, nullptr);
  core_presenter_sender_disconnect(&table);
  EXPECT_EQ(table.present_update, nullptr);
  EXPECT_EQ(table.register_undo, nullptr);
  EXPECT_EQ(table.user_data, nullptr);
}

TEST(CorePresenterDeathTest, callingThroughANullSlotEndsTheProcess) {
  core_test::RecordingPresenter recorder;
  CorePresenterSender table = recorder.table();
  table.register_undo = nullptr;  // a receiver with one slot missing: a programming error
  const CorePresenter presenter(table);
  // EXPECT_DEATH runs the call in a child process, so the test itself goes on and can try the
  // other slot.
  EXPECT_DEATH(presenter.register_undo(HZXUndoAction{0, 1}),
               "Method CorePresenterSender::register_undo called before Sender was connected.");
  // Taking the full table again first leaves present_update as the one slot missing in the second
  // case.
  table = recorder.table();
  table.present_update = nullptr;
  const CorePresenter other(table);
  EXPECT_DEATH(other.present_update(HZXUpdate{}),
               "Method CorePresenterSender::present_update called before Sender was connected.");
}

TEST(CorePresenterDeathTest, nullTablePointerEndsTheProcess) {
  // The pattern is a regular expression, and the doubled backslashes make its parentheses literal.
  EXPECT_DEATH(core_presenter_sender_connect(nullptr, CorePresenterSender{}), "assertion failed: !sender.is_null\\(\\)");
  EXPECT_DEATH(core_presenter_sender_disconnect(nullptr), "assertion failed: !sender.is_null\\(\\)");
}

// A context created without a receiver (the bridge had none) applies every change and reports it
// to nobody, instead of stopping the program at the first change.
TEST(CorePresenter, contextWithoutReceiverAppliesChangesWithoutStopping) {
  CoreHarness core(/*withPresenter=*/false);
  const std::uint16_t id = core.addNumber(NumberParam(0.5).withDefault(0.2).withSlots(0, 1, 0, 1));
  // The drag ends at 0.9, the reset gives 0.2, the save turns snapshots on and the pad move
  // blends. The undo takes back the pad drag but not the save, so the status below is still 1, and
  // the last step writes 0.3.
  core.drag(id, {0.7, 0.9}).reset(id).save(1).padMoved(0.5, 0.5).padEnded().undo().rcSet(id, 0.3);
  EXPECT_TRUE(core.frame().empty());
  EXPECT_EQ(core.value(id), 0.3);
  EXPECT_EQ(hzx_core_snapshots_status_get(core.context()), 1);
}
