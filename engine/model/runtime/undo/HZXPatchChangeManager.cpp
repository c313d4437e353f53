/*
 * Collects the undo steps of an edit in a group and replays them into one undo manager. The
 * perform functions make the group, let the callback fill it and register it once the callback has
 * returned; the static functions all work on the manager held by the global instance.
 */
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"

#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>

#include <utility>

HZXPatchChangeManager::HZXPatchChangeManager() : undoManager_(std::make_unique<UndoManager>()) {
    // The undo manager closes its event groups through the main thread's event loop, whichever thread
    // happened to make it.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Without an application object the manager stays on the thread that made it.
        undoManager_->moveToThread(app->thread());
    }
}

HZXPatchChangeManager::~HZXPatchChangeManager() = default;

HZXPatchChangeManager& HZXPatchChangeManager::globalManager() {
    // Lives until the process ends: registered steps may hold objects of every subsystem.
    static HZXPatchChangeManager* instance = new HZXPatchChangeManager();
    return *instance;
}

UndoManager& HZXPatchChangeManager::undoManager() {
    return globalManager().instanceUndoManager();
}

void HZXPatchChangeManager::setUndoManager(std::unique_ptr<UndoManager> undoManager) {
    // A null manager is ignored, because instanceUndoManager() dereferences the pointer unchecked.
    // A real one destroys its predecessor, so references taken from undoManager() earlier must not
    // be used afterwards.
    if (undoManager) {
        undoManager_ = std::move(undoManager);
    }
}

void HZXPatchChangeManager::registerUndoGroup(const HZXUndoGroupRef& group) {
    if (!group) {
        return;
    }
    const std::vector<HZXUndoSingle> steps = group->undos();
    if (steps.empty()) {
        return;
    }
    UndoManager& manager = undoManager();
    for (const HZXUndoSingle& step : steps) {
        // Each closure holds its own copy of the step, so the registered undo does not depend on
        // the group, which may be changed or released afterwards.
        manager.registerUndo({step.target(), [step] { step.perform(); }});
    }
    if (const std::optional<QString> name = group->name()) {
        manager.setActionName(*name);
    }
}

void HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(HZXUndoGroupRef group) {
    // The closure shares ownership of the group until the main queue runs it; steps added before
    // then would be registered too.
    QRVNDispatch::dispatchAsyncToMainQueue([group = std::move(group)] { registerUndoGroup(group); });
}

void HZXPatchChangeManager::performWithCompositeUndo(const std::function<void(const HZXUndoGroupRef&)>& callback) {
    HZXUndoGroupRef group = HZXUndoComposite::anonymousGroup();
    // Without a callback the group stays empty, so nothing is registered.
    if (callback) {
        callback(group);
    }
    registerUndoGroup(group);
}

void HZXPatchChangeManager::performWithActionName(const QString& name,
                                                  const std::function<void(const HZXUndoGroupRef&)>& callback) {
    HZXUndoGroupRef group = HZXUndoComposite::groupWithName(name);
    if (callback) {
        callback(group);
    }
    registerUndoGroup(group);
}

void HZXPatchChangeManager::clearChanges() {
    undoManager().removeAllActions();
}
