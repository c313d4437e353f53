// The core's end of its presenter channel: a copy of the CorePresenterSender table given at
// context creation, through which the update reports changes and undo steps. Calls run
// synchronously on the core's thread.
//
// A table with both slots null means the context has no receiver: reports go to nobody. A table
// with a receiver but a null slot is a programming error, caught at the first call through it.
#pragma once

#include "engine/core/CoreChange.h"
#include "engine/core/hzx_core_presenter.h"

namespace hzx_core::presenter {

class CorePresenter {
 public:
  explicit CorePresenter(CorePresenterSender table) : table_(table) {}

  bool hasReceiver() const { return table_.present_update != nullptr || table_.register_undo != nullptr; }

  // One present_update per change, in order; SnapshotValue changes are not presented.
  void present_core_update(const CoreChanges& changes) const;
  void register_undo(HZXUndoAction action) const;
  void present_update(HZXUpdate update) const;

  // The update record a change is presented as; false for a change that is never presented.
  static bool toUpdate(const CoreChange& change, HZXUpdate& update);

 private:
  CorePresenterSender table_;
};

}  // namespace hzx_core::presenter
