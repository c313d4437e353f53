#pragma once
// What an undoable edit adds its reversing steps to, without knowing whether the group keeps every step
// (HZXUndoComposite) or only the first (HZXUndoOnlyFirst). A group gathers the steps of one user action
// and carries its name; HZXPatchChangeManager turns it into one named step of the undo manager.
// A group is filled on one thread at a time and handed over only after the edit is done; it has no lock.

#include "engine/model/runtime/undo/HZXUndoSingle.h"

#include <QString>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HZXUndoGroup {
public:
    virtual ~HZXUndoGroup() = default;

    // The steps, in the order they will be registered.
    virtual std::vector<HZXUndoSingle> undos() const = 0;
    // The action name shown in the Edit menu, or none.
    virtual std::optional<QString> name() const = 0;
    virtual void setName(std::optional<QString> name) = 0;

    // addUndoWithTarget:selector:object:
    virtual void addUndo(HZXUndoSingle step) = 0;
    // Takes over the other group's steps, in their order (as far as this kind of group keeps them).
    virtual void addUndoGroup(const HZXUndoGroup& other) = 0;

    template <class T>
    void addUndoWithTarget(const std::shared_ptr<T>& target, void (T::*selector)(const std::any&),
                           std::string selectorName, std::any object) {
        addUndo(HZXUndoSingle::make(target, selector, std::move(selectorName), std::move(object)));
    }
};

using HZXUndoGroupRef = std::shared_ptr<HZXUndoGroup>;
