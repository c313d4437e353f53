/*
 * Turns pointer events into button states, storing each new state before calling the host so that
 * a restyle reads the new value. The pointer's last side of the edge is remembered, so a drag
 * calls the host only on a crossing.
 */
#include "widgets/button/QRVNButtonStateMachine.h"

void QRVNButtonStateMachine::become(std::int64_t state) {
    state_ = state;
    host_.buttonStateDidChange();
}

void QRVNButtonStateMachine::mouseEntered() {
    if (!disabled_)
        becomeHover();
}

void QRVNButtonStateMachine::mouseExited() {
    if (!disabled_)
        becomeNormal();
}

void QRVNButtonStateMachine::mouseDown() {
    if (disabled_)
        return;
    isDragging_ = true;
    becomeActive();
    wasInside_ = true;
}

void QRVNButtonStateMachine::mouseDragged(bool inside) {
    // Press, then drag inside, inside, outside: only the last move gets past this test.
    if (disabled_ || inside == wasInside_)
        return;
    const bool wasInsideBefore = wasInside_;
    wasInside_ = !wasInside_;
    if (wasInsideBefore)
        becomeNormal();
    else
        becomeActive();
}

void QRVNButtonStateMachine::mouseUp(bool inside) {
    if (disabled_ && !isDragging_)
        return;
    if (!inside) {
        resetDragging();
        return;
    }
    host_.buttonDidClick();
    isDragging_ = false;
    becomeHover();
    host_.buttonDidResign();
}

void QRVNButtonStateMachine::resetDragging() {
    isDragging_ = false;
    becomeNormal();
    host_.buttonDidResign();
}
