/*
 * Appends another group's steps, moved out of the copy undos() returns, leaving that group
 * unchanged.
 */
#include "engine/model/runtime/undo/HZXUndoComposite.h"

void HZXUndoComposite::addUndoGroup(const HZXUndoGroup& other) {
    for (HZXUndoSingle& step : other.undos()) {
        inner_.push_back(std::move(step));
    }
}
