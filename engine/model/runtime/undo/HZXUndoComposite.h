/*
 * Backs an undo group with a growing list: single steps and whole groups go on at the end, and
 * undos() returns a copy that a caller may take apart without touching the group.
 */
#pragma once
// An undo group that keeps every step added to it, in order: cable edits, randomise and reset commands.

#include "engine/model/runtime/undo/HZXUndoGroup.h"

#include <memory>
#include <optional>
#include <vector>

class HZXUndoComposite final : public HZXUndoGroup {
public:
    explicit HZXUndoComposite(std::optional<QString> name = std::nullopt) : name_(std::move(name)) {}

    static std::shared_ptr<HZXUndoComposite> groupWithName(std::optional<QString> name) {
        return std::make_shared<HZXUndoComposite>(std::move(name));
    }
    // Has no name, so registering it leaves the current action name alone unless setName() gives
    // it one first.
    static std::shared_ptr<HZXUndoComposite> anonymousGroup() { return std::make_shared<HZXUndoComposite>(); }

    std::vector<HZXUndoSingle> undos() const override { return inner_; }
    std::optional<QString> name() const override { return name_; }
    void setName(std::optional<QString> name) override { name_ = std::move(name); }

    void addUndo(HZXUndoSingle step) override { inner_.push_back(std::move(step)); }
    void addUndoGroup(const HZXUndoGroup& other) override;

    // Refers to the live list, so adding a step can invalidate references to its elements.
    const std::vector<HZXUndoSingle>& inner() const { return inner_; }
    // Replaces the whole list, dropping steps added before.
    void setInner(std::vector<HZXUndoSingle> inner) { inner_ = std::move(inner); }

private:
    std::optional<QString> name_;
    std::vector<HZXUndoSingle> inner_;
};
