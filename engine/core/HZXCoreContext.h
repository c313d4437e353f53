// One parameter core: the store, its undo history, random source and id pool, the three event
// queues and the presenter copy. Behind the flat interface as the opaque HZXCoreContext. Not
// synchronised: its owner calls it on the render queue only; other threads reach it only through
// the event queues (HZXCoreEventSender).
#pragma once

#include "engine/core/CoreChange.h"
#include "engine/core/CorePresenter.h"
#include "engine/core/CoreStore.h"
#include "engine/core/IdGen.h"
#include "engine/core/Mailbox.h"
#include "engine/core/Pcg64Mcg.h"
#include "engine/core/UndoHistory.h"
#include "engine/core/hzx_core_events.h"
#include "engine/core/hzx_core_presenter.h"

#include <cstdint>
#include <vector>

struct HZXCoreContext {
 public:
  // A context with a random source seeded from the system.
  explicit HZXCoreContext(CorePresenterSender presenter);
  // A context whose random source starts from the given seed (for reproducible runs).
  HZXCoreContext(CorePresenterSender presenter, hzx_core::random::Pcg64Mcg random);

  HZXCoreContext(const HZXCoreContext&) = delete;
  HZXCoreContext& operator=(const HZXCoreContext&) = delete;

  // One frame: drains the UI queue, then the undo queue, then the remote-control queue, applying
  // each event and reporting its changes. Never re-entered from a presenter callback.
  void update();

  std::uint16_t createId() { return ids_.create(); }
  // Ignored with a warning when the id is not in use; drops the undo records naming it.
  void releaseId(std::uint16_t id);
  // Forgets a number parameter and the undo records naming it.
  void deleteNumber(std::uint16_t id);

  hzx_core::CoreStore& store() { return store_; }
  const qrvn_undo::UndoHistory& history() const { return history_; }

  // Sending ends for a new event sender.
  qrvn_message::MailboxSender<HZXRCEvent> rcSender() const { return rcQueue_.sender(); }
  qrvn_message::MailboxSender<HZXUIEvent> uiSender() const { return uiQueue_.sender(); }
  qrvn_message::MailboxSender<std::uint8_t> undoSender() const { return undoQueue_.sender(); }

 private:
  void dispatchUI(const HZXUIEvent& event);
  void dispatchUndo(std::uint8_t request);
  void dispatchRC(const HZXRCEvent& event);

  void dragMove(std::uint16_t id, bool command, double value, hzx_core::CoreChanges& out);
  void resetToDefault(std::uint16_t id, bool command, hzx_core::CoreChanges& out);
  bool validSlot(std::uint8_t slot, const char* source) const;

  // Registers the changes as one undo group (when not empty) and tells the presenter.
  void registerUndo(std::uint8_t kind, std::uint16_t id, const hzx_core::CoreChanges& changes);
  void present(const hzx_core::CoreChanges& changes);

  hzx_core::CoreStore store_;
  qrvn_undo::UndoHistory history_;
  hzx_core::random::Pcg64Mcg random_;
  hzx_core::ids::IdGen ids_;
  qrvn_message::Mailbox<HZXRCEvent> rcQueue_;
  qrvn_message::Mailbox<HZXUIEvent> uiQueue_;
  qrvn_message::Mailbox<std::uint8_t> undoQueue_;
  hzx_core::presenter::CorePresenter presenter_;

  // Reused every frame so that the update allocates nothing in steady state.
  std::vector<HZXUIEvent> uiBatch_;
  std::vector<std::uint8_t> undoBatch_;
  std::vector<HZXRCEvent> rcBatch_;
  hzx_core::CoreChanges changes_;
  qrvn_undo::RestoreSteps restoreSteps_;
  bool updating_ = false;
};

namespace hzx_core::context {
using ::HZXCoreContext;
}

// The sending ends an event sender holds, in this order: remote-control, UI, undo.
struct HZXCoreEventSender {
  qrvn_message::MailboxSender<HZXRCEvent> rc;
  qrvn_message::MailboxSender<HZXUIEvent> ui;
  qrvn_message::MailboxSender<std::uint8_t> undo;
};
