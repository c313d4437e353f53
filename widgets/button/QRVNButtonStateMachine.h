#pragma once
// The button's press-tracking rules without any widget: mouse entered, exited, pressed, dragged and
// released become the states normal (0), active (1, pressed with the pointer inside) and hover (2, pointer
// inside, not pressed), and one click for a press released inside. The host applies each state change
// (redraw), runs the click and gives up keyboard focus. Any thread, one at a time.

#include <cstdint>

enum QRVNButtonState : std::int64_t {
    QRVNButtonStateNormal = 0,
    QRVNButtonStateActive = 1,
    QRVNButtonStateHover = 2,
};

class QRVNButtonStateHost {
public:
    virtual ~QRVNButtonStateHost() = default;
    // The state was set (also when it did not change): restyle and redraw.
    virtual void buttonStateDidChange() = 0;
    // A press ended inside: the click.
    virtual void buttonDidClick() = 0;
    // The press is over: give up keyboard focus.
    virtual void buttonDidResign() = 0;
};

class QRVNButtonStateMachine {
public:
    explicit QRVNButtonStateMachine(QRVNButtonStateHost& host) : host_(host) {}

    std::int64_t state() const { return state_; }
    // Stores the state without telling the host.
    void setState(std::int64_t state) { state_ = state; }
    bool disabled() const { return disabled_; }
    // Disabling never changes the state or ends a press by itself.
    void setDisabled(bool disabled) { disabled_ = disabled; }
    bool isDragging() const { return isDragging_; }
    void setIsDragging(bool dragging) { isDragging_ = dragging; }
    bool wasInside() const { return wasInside_; }
    void setWasInside(bool inside) { wasInside_ = inside; }

    void becomeNormal() { become(QRVNButtonStateNormal); }
    void becomeActive() { become(QRVNButtonStateActive); }
    void becomeHover() { become(QRVNButtonStateHover); }

    void mouseEntered();
    void mouseExited();
    void mouseDown();
    void mouseDragged(bool inside);
    // A press that began while enabled completes even when the button was disabled during it.
    void mouseUp(bool inside);
    // Ends any press: not dragging, normal, focus given up.
    void resetDragging();

private:
    void become(std::int64_t state);

    QRVNButtonStateHost& host_;
    std::int64_t state_ = QRVNButtonStateNormal;
    bool disabled_ = false;
    bool isDragging_ = false;
    bool wasInside_ = false;
};
