#pragma once
// An undo group that keeps only the first step added to it. The core bridge registers one per undo
// request of the parameter core, so that one step of the undo manager stands for exactly one step of the
// core's own history.

#include "engine/model/runtime/undo/HZXUndoGroup.h"

#include <memory>
#include <optional>
#include <vector>

class HZXUndoOnlyFirst final : public HZXUndoGroup {
public:
    explicit HZXUndoOnlyFirst(std::optional<QString> name = std::nullopt) : name_(std::move(name)) {}

    static std::shared_ptr<HZXUndoOnlyFirst> groupWithName(std::optional<QString> name) {
        return std::make_shared<HZXUndoOnlyFirst>(std::move(name));
    }

    std::vector<HZXUndoSingle> undos() const override;
    std::optional<QString> name() const override { return name_; }
    void setName(std::optional<QString> name) override { name_ = std::move(name); }

    // Kept only while the group has no step yet.
    void addUndo(HZXUndoSingle step) override;
    // Takes the other group's first step, only while this group has none and the other has one.
    void addUndoGroup(const HZXUndoGroup& other) override;

    const std::optional<HZXUndoSingle>& inner() const { return inner_; }
    void setInner(std::optional<HZXUndoSingle> inner) { inner_ = std::move(inner); }

private:
    std::optional<HZXUndoSingle> inner_;
    std::optional<QString> name_;
};
