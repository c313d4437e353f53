/*
 * Holds at most one step in an optional slot and presents it as a list of none or one.
 */
#include "engine/model/runtime/undo/HZXUndoOnlyFirst.h"

std::vector<HZXUndoSingle> HZXUndoOnlyFirst::undos() const {
    if (!inner_) {
        return {};
    }
    return {*inner_};
}

void HZXUndoOnlyFirst::addUndo(HZXUndoSingle step) {
    if (inner_) {
        return;
    }
    inner_ = std::move(step);
}

void HZXUndoOnlyFirst::addUndoGroup(const HZXUndoGroup& other) {
    if (inner_) {
        return;
    }
    std::vector<HZXUndoSingle> steps = other.undos();
    if (steps.empty()) {
        return;
    }
    // From steps A, B and C just A is kept; the other group still has all three.
    inner_ = std::move(steps.front());
}
