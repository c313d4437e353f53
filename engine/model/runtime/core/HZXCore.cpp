/*
 * Owns the core context and its event sender, and keeps tables from entity ids to display names
 * and weakly held presenters. Changes go down as direct calls on the context or as events through
 * the sender; updates and undo actions come back through presentUpdate and registerUndo, which
 * look up the tables and hop to the main queue, except for parameter values, which are presented
 * on the calling thread. One mutex guards the tables and is released before a presenter is called.
 * After cleanup() calls for the core do nothing or return zeros, while the tables keep working.
 */
#include "engine/model/runtime/core/HZXCore.h"

#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoOnlyFirst.h"
#include "foundation/utils/QRVNDispatch.h"

#include <utility>

namespace {
constexpr std::uint8_t kUndoRequestUndo = HZX_UNDO_REQUEST_UNDO;
constexpr std::uint8_t kUndoRequestRedo = HZX_UNDO_REQUEST_REDO;
constexpr std::uint8_t kUndoRequestClear = HZX_UNDO_REQUEST_CLEAR;
}  // namespace

// The order matters: the receiver must exist before its record goes into the new context, and the
// sender is created from that context.
HZXCore::HZXCore() : presenterReceiver_(std::make_unique<HZXCorePresenterReceiver>(this)) {
    hzx_core_context_create(&context_, presenterReceiver_->receiverInfo());
    hzx_core_event_sender_create(context_, &eventSender_);
}

HZXCore::~HZXCore() {
    // The context holds the receiver's address: it goes first.
    cleanup();
}

std::shared_ptr<HZXCore> HZXCore::create() {
    return std::make_shared<HZXCore>();
}

void HZXCore::update() {
    if (!context_) {
        return;
    }
    hzx_core_context_update(context_);
}

void HZXCore::cleanup() {
    // The sender was created from the context, so it is freed first. Nulling both pointers makes a
    // second call harmless, such as the destructor's after an explicit cleanup.
    if (eventSender_) {
        hzx_core_event_sender_free(eventSender_);
        eventSender_ = nullptr;
    }
    if (context_) {
        hzx_core_context_free(context_);
        context_ = nullptr;
    }
}

std::uint16_t HZXCore::createEntityId() {
    if (!context_) {
        // Without a context each caller gets 0, so ids handed out after cleanup() are no longer
        // distinct.
        return 0;
    }
    return hzx_core_create_id(context_);
}

void HZXCore::releaseEntityId(std::uint16_t entityId) {
    if (!context_) {
        return;
    }
    hzx_core_release_id(context_, entityId);
}

void HZXCore::registerPresenter(const std::shared_ptr<HZXCoreParamNumberPresenter>& presenter,
                                std::uint16_t entityId) {
    if (!presenter) {
        return;
    }
    // Asked before the mutex is taken, so the presenter's own code does not run while the tables
    // are locked.
    const std::optional<QString> name = presenter->displayName();
    std::lock_guard lock(tablesMutex_);
    // A presenter without a name leaves an earlier name for this id in place.
    if (name) {
        paramDisplayNames_[entityId] = *name;
    }
    // Held weakly, so registering does not keep the presenter alive; registering the same id again
    // replaces the previous one.
    paramNumbers_[entityId] = presenter;
}

void HZXCore::deleteParamNumber(std::uint16_t entityId) {
    // The core is called before the lock is taken, because an update arriving through
    // presentUpdate needs the same mutex. The table entries go even when the context is already
    // gone.
    if (context_) {
        hzx_core_param_number_delete(context_, entityId);
    }
    std::lock_guard lock(tablesMutex_);
    paramDisplayNames_.erase(entityId);
    paramNumbers_.erase(entityId);
}

void HZXCore::createParamVec2(std::uint16_t vec2Id, std::uint16_t xId, std::uint16_t yId, const QString& displayName) {
    if (context_) {
        hzx_core_param_vec2_create(context_, vec2Id, xId, yId);
    }
    std::lock_guard lock(tablesMutex_);
    // The pair's name shares the table with the number parameters, so an undo action carrying
    // vec2Id finds its title. No presenter is stored for the pair.
    paramDisplayNames_[vec2Id] = displayName;
}

void HZXCore::deleteParamVec2(std::uint16_t vec2Id) {
    if (context_) {
        hzx_core_param_vec2_delete(context_, vec2Id);
    }
    std::lock_guard lock(tablesMutex_);
    paramDisplayNames_.erase(vec2Id);
}

void HZXCore::setSnapshotPadPresenter(const std::shared_ptr<HZXCoreSnapshotPadPresenter>& presenter) {
    std::lock_guard lock(tablesMutex_);
    snapshotPad_ = presenter;
}

void HZXCore::removeSnapshotPadPresenter() {
    std::lock_guard lock(tablesMutex_);
    snapshotPad_.reset();
}

void HZXCore::removeSnapshotPadPresenter(const HZXCoreSnapshotPadPresenter* presenter) {
    std::lock_guard lock(tablesMutex_);
    const auto current = snapshotPad_.lock();
    // Guards against a late removal: if pad B was set before pad A is removed, the current pad is
    // B and stays. An expired reference counts as a match, since a pad already being destroyed can
    // no longer be locked and compared.
    if (!current || current.get() == presenter) snapshotPad_.reset();
}

void HZXCore::sendUIEvent(HZXUIEvent event) {
    if (!eventSender_) {
        return;
    }
    hzx_core_event_sender_send_ui(eventSender_, event);
}

void HZXCore::sendRCEvent(HZXRCEvent event) {
    if (!eventSender_) {
        return;
    }
    hzx_core_event_sender_send_rc(eventSender_, event);
}

void HZXCore::sendUndoRequest(std::uint8_t request) {
    if (!eventSender_) {
        return;
    }
    hzx_core_event_sender_send_undo(eventSender_, request);
}

void HZXCore::resetUndoManager() {
    // Goes to the core only; steps already registered with HZXPatchChangeManager are not touched
    // by this call.
    sendUndoRequest(kUndoRequestClear);
}

double HZXCore::getParamNumberValue(std::uint16_t entityId) const {
    return context_ ? hzx_core_param_number_value_get(context_, entityId) : 0.0;
}

void HZXCore::setParamNumberValue(std::uint16_t entityId, double value) {
    if (context_) {
        hzx_core_param_number_value_set(context_, entityId, value);
    }
}

void HZXCore::setParamNumberDefaultValue(std::uint16_t entityId, double value) {
    if (context_) {
        hzx_core_param_number_set_default_value(context_, entityId, value);
    }
}

void HZXCore::setParamNumberMutationProbability(std::uint16_t entityId, double value) {
    if (context_) {
        hzx_core_param_number_mutation_probability_set(context_, entityId, value);
    }
}

void HZXCore::setParamNumberMinAndMaxValue(std::uint16_t entityId, double min, double max) {
    if (!context_) {
        return;
    }
    hzx_core_param_number_min_value_set(context_, entityId, min);
    hzx_core_param_number_max_value_set(context_, entityId, max);
}

double HZXCore::getParamNumberSnapshotValue(std::uint16_t entityId, std::uint8_t slot) const {
    return context_ ? hzx_core_snapshots_value_get(context_, entityId, slot) : 0.0;
}

void HZXCore::setParamNumberSnapshotValues(std::uint16_t entityId, double first, double second, double third,
                                           double fourth) {
    if (!context_) {
        return;
    }
    // Slots count from 0, so the first value is read back through getParamNumberSnapshotValue with
    // slot 0 and the fourth with slot 3.
    hzx_core_snapshots_value_set(context_, entityId, 0, first);
    hzx_core_snapshots_value_set(context_, entityId, 1, second);
    hzx_core_snapshots_value_set(context_, entityId, 2, third);
    hzx_core_snapshots_value_set(context_, entityId, 3, fourth);
}

std::uint8_t HZXCore::getSnapshotStatus() const {
    return context_ ? hzx_core_snapshots_status_get(context_) : 0;
}

HZXPoint HZXCore::getSnapshotPadPosition() const {
    if (!context_) {
        return HZXPoint{0.0, 0.0};
    }
    HZXPoint position;
    position.x = hzx_core_snapshots_position_get_x(context_);
    position.y = hzx_core_snapshots_position_get_y(context_);
    return position;
}

void HZXCore::setSnapshotStatusAndPadPosition(std::uint8_t status, HZXPoint position) {
    if (!context_) {
        return;
    }
    hzx_core_snapshots_status_set(context_, status);
    hzx_core_snapshots_position_set(context_, position.x, position.y);
}

void HZXCore::presentUpdate(HZXUpdate update) {
    // Locked once for all cases. The strong reference is copied into the queued blocks below,
    // which keeps the pad alive until they have run.
    std::shared_ptr<HZXCoreSnapshotPadPresenter> pad;
    {
        std::lock_guard lock(tablesMutex_);
        pad = snapshotPad_.lock();
    }
    switch (update.tag) {
    case HZXUpdate_ParamNumber: {
        const HZXUpdate_ParamNumber_Body& body = update.param_number;
        // Independent of the lookup below: the LEDs flash even when the parameter has no
        // presenter.
        if (body.with_snapshots && pad) {
            QRVNDispatch::dispatchAsyncToMainQueue([pad] { pad->flashAllLEDs(); });
        }
        std::shared_ptr<HZXCoreParamNumberPresenter> presenter;
        {
            std::lock_guard lock(tablesMutex_);
            const auto found = paramNumbers_.find(body.param_id);
            if (found != paramNumbers_.end()) {
                presenter = found->second.lock();
            }
        }
        // Null for an unknown id as well as for a presenter that has gone, and the value is then
        // dropped. Otherwise the call is made directly on the current thread, so the presenter
        // must be able to take it there.
        if (presenter) {
            presenter->presentSetValueFromCore(body.value);
        }
        return;
    }
    case HZXUpdate_SnapshotsPosition: {
        if (!pad) {
            return;
        }
        // Copied out of the union because the block runs after this call has returned.
        const double x = update.snapshots_position.x;
        const double y = update.snapshots_position.y;
        QRVNDispatch::dispatchAsyncToMainQueue([pad, x, y] { pad->positionUpdatedFromCore(x, y); });
        return;
    }
    case HZXUpdate_SnapshotsStatus: {
        if (!pad) {
            return;
        }
        // The core's status byte as it stands (0 off, any other value on).
        const std::uint8_t status = update.snapshots_status.status;
        QRVNDispatch::dispatchAsyncToMainQueue([pad, status] { pad->statusUpdatedFromCore(status); });
        return;
    }
    case HZXUpdate_SnapshotsWrite: {
        // Only the slot the user saved flashes; slots the core filled by itself do not.
        if (!pad || update.snapshots_write.automatic != 0) {
            return;
        }
        const std::uint8_t slot = update.snapshots_write.slot;
        QRVNDispatch::dispatchAsyncToMainQueue([pad, slot] { pad->flashLEDForSlot(slot); });
        return;
    }
    default:
        return;
    }
}

QString HZXCore::getParamDisplayName(std::uint16_t entityId) const {
    std::lock_guard lock(tablesMutex_);
    const auto found = paramDisplayNames_.find(entityId);
    // The name is copied while the lock is held, so the caller's string does not depend on the
    // table. Ids without a name, deleted ones included, get the general word.
    return found != paramDisplayNames_.end() ? found->second : QStringLiteral("Parameter");
}

std::optional<QString> HZXCore::undoActionName(HZXUndoAction action) const {
    // Only kinds 0 and 1 read param_id: kind 0 for a parameter named Cutoff gives "Edit Cutoff".
    // An unknown kind gives none, and registerUndo still registers its step, without a name.
    switch (action.kind) {
    case 0:
        return QStringLiteral("Edit %1").arg(getParamDisplayName(action.param_id));
    case 1:
        return QStringLiteral("Reset %1").arg(getParamDisplayName(action.param_id));
    case 2:
        return QStringLiteral("Randomize Knobs");
    case 3:
        return QStringLiteral("Reset Cables");
    case 4:
        return QStringLiteral("Reset Knobs and Switches");
    case 5:
        return QStringLiteral("Change Snapshot Position");
    case 6:
        return QStringLiteral("Save Snapshot");
    default:
        return std::nullopt;
    }
}

void HZXCore::registerUndo(HZXUndoAction action) {
    // The name is taken here, on the render queue that owns the display names, so a parameter deleted
    // before the main queue runs still names its step.
    std::optional<QString> name = undoActionName(action);
    // Weak, so a queued block does not prolong the core's life; if the core has gone by then, no
    // step is registered.
    std::weak_ptr<HZXCore> weakSelf = weak_from_this();
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, name = std::move(name)] {
        if (auto self = weakSelf.lock()) {
            self->registerUndoWithCocoa(name);
        }
    });
}

// Wraps one request to the core as a step of the application's undo history. The flag says what
// running the step does: an edit registers a step with false, undoing it runs handleUndoRequest,
// which registers one with true, and redoing that runs handleRedoRequest, which registers one with
// false again. The steps hold no values; the core does the actual reverting when it gets the
// request.
void HZXCore::registerCoreStep(std::optional<QString> name, bool redo) {
    // Throws unless a shared pointer owns this object, so the core must be made through create().
    // The closures below capture only the raw pointer and add no owner themselves.
    std::shared_ptr<HZXCore> self = shared_from_this();
    auto group = HZXUndoOnlyFirst::groupWithName(std::move(name));
    if (redo) {
        group->addUndo(HZXUndoSingle(self, "handleRedoRequest", [raw = self.get()](const std::any&) {
            raw->handleRedoRequest();
        }, {}));
    } else {
        group->addUndo(HZXUndoSingle(self, "handleUndoRequest", [raw = self.get()](const std::any&) {
            raw->handleUndoRequest();
        }, {}));
    }
    HZXPatchChangeManager::registerUndoGroup(group);
}

void HZXCore::registerUndoWithCocoa(std::optional<QString> name) {
    registerCoreStep(std::move(name), false);
}

void HZXCore::registerRedoWithCocoa(std::optional<QString> name) {
    registerCoreStep(std::move(name), true);
}

void HZXCore::handleUndoRequest() {
    // Registered while the undo manager is undoing, so it becomes the redo step.
    registerRedoWithCocoa(std::nullopt);
    sendUndoRequest(kUndoRequestUndo);
}

void HZXCore::handleRedoRequest() {
    // The mirror of handleUndoRequest: registered while the manager is redoing, this becomes the
    // next undo step. It is registered before the request is sent, and without a name.
    registerUndoWithCocoa(std::nullopt);
    sendUndoRequest(kUndoRequestRedo);
}
