#pragma once
// Owns the process-wide undo manager and turns undo groups into its named steps. Every undoable edit of
// the working patch (cables, choices, randomise and reset commands, and the parameter core's own edits
// through the core bridge) reaches the Edit menu through here. One instance per process, made on first
// use on the main thread; the undo manager is used on the main thread only, so edits made on the render
// queue register with registerUndoGroupAsyncOnMainQueue.

#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/model/runtime/undo/HZXUndoGroup.h"
#include "engine/model/runtime/undo/UndoManager.h"

#include <QString>

#include <functional>
#include <memory>

class HZXPatchChangeManager {
public:
    HZXPatchChangeManager();
    ~HZXPatchChangeManager();

    HZXPatchChangeManager(const HZXPatchChangeManager&) = delete;
    HZXPatchChangeManager& operator=(const HZXPatchChangeManager&) = delete;

    static HZXPatchChangeManager& globalManager();
    // The undo manager the synth window hands to its Edit menu.
    static UndoManager& undoManager();

    // Registers the group's steps in list order and then, when the group has a name, sets it as the
    // action name. A missing or empty group registers nothing and leaves the action name alone. Main thread.
    static void registerUndoGroup(const HZXUndoGroupRef& group);
    // The same, queued on the main queue; for edits made on the render queue.
    static void registerUndoGroupAsyncOnMainQueue(HZXUndoGroupRef group);
    // Makes an anonymous composite group, hands it to the callback, then registers it.
    static void performWithCompositeUndo(const std::function<void(const HZXUndoGroupRef&)>& callback);
    // The same with a group of that name.
    static void performWithActionName(const QString& name,
                                      const std::function<void(const HZXUndoGroupRef&)>& callback);
    // Drops every undo and redo step; called after each patch load so undo never reaches a previous patch.
    static void clearChanges();

    UndoManager& instanceUndoManager() { return *undoManager_; }
    void setUndoManager(std::unique_ptr<UndoManager> undoManager);

private:
    std::unique_ptr<UndoManager> undoManager_;
};
