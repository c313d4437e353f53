/*
 * Translates core changes into flat update records and hands them, with the table's user_data, to
 * the function pointers of a CorePresenterSender table. A batch passes change by change through
 * toUpdate and then present_update, while undo steps go straight through register_undo. The C
 * functions at the end fill or empty a table that the caller owns; a CorePresenter holds its own
 * copy, so they do not alter a presenter that already exists.
 */
#include "engine/core/CorePresenter.h"

#include "engine/core/Fatal.h"

#include <cstring>

namespace hzx_core::presenter {

bool CorePresenter::toUpdate(const CoreChange& c, HZXUpdate& update) {
  // present_core_update reuses one record for a whole batch, so clearing it here keeps fields of
  // the previous change from lingering.
  std::memset(&update, 0, sizeof update);
  if (const auto* number = std::get_if<change::NumberValue>(&c)) {
    update.tag = HZXUpdate_ParamNumber;
    update.param_number = {number->id, number->newValue, false};
    return true;
  }
  if (const auto* both = std::get_if<change::NumberValueAndSnapshots>(&c)) {
    update.tag = HZXUpdate_ParamNumber;
    // The receiver learns from the true flag that the slots were set along with the value; the
    // slot pairs themselves are not sent.
    update.param_number = {both->id, both->newValue, true};
    return true;
  }
  if (const auto* position = std::get_if<change::SnapshotsPosition>(&c)) {
    update.tag = HZXUpdate_SnapshotsPosition;
    update.snapshots_position = {position->newX, position->newY};
    return true;
  }
  if (const auto* status = std::get_if<change::SnapshotsStatus>(&c)) {
    update.tag = HZXUpdate_SnapshotsStatus;
    update.snapshots_status = {status->newStatus};
    return true;
  }
  if (const auto* write = std::get_if<change::SnapshotsWrite>(&c)) {
    update.tag = HZXUpdate_SnapshotsWrite;
    update.snapshots_write = {write->slot, static_cast<std::uint8_t>(write->automatic ? 1 : 0)};
    return true;
  }
  return false;  // SnapshotValue
}

void CorePresenter::present_core_update(const CoreChanges& changes) const {
  HZXUpdate update;
  for (const CoreChange& c : changes) {
    if (toUpdate(c, update)) {
      present_update(update);
    }
  }
}

void CorePresenter::present_update(HZXUpdate update) const {
  // Checked here as well as in hasReceiver, which is already true when only one of the two slots
  // is filled.
  if (table_.present_update == nullptr) {
    fatal("Method CorePresenterSender::present_update called before Sender was connected.");
  }
  table_.present_update(table_.user_data, update);
}

void CorePresenter::register_undo(HZXUndoAction action) const {
  if (table_.register_undo == nullptr) {
    fatal("Method CorePresenterSender::register_undo called before Sender was connected.");
  }
  table_.register_undo(table_.user_data, action);
}

}  // namespace hzx_core::presenter

extern "C" {

void core_presenter_sender_connect(CorePresenterSender* sender, CorePresenterSender table) {
  if (sender == nullptr) {
    hzx_core::fatal("assertion failed: !sender.is_null()");
  }
  *sender = table;
}

void core_presenter_sender_disconnect(CorePresenterSender* sender) {
  if (sender == nullptr) {
    hzx_core::fatal("assertion failed: !sender.is_null()");
  }
  *sender = CorePresenterSender{nullptr, nullptr, nullptr};
}

}  // extern "C"
