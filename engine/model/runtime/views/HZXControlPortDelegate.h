#pragma once
// What a jack view tells its port: mouse down, entered and exited over the jack. Main thread.

#include <QPointF>
#include <Qt>

#include <cstdint>

// A mouse event of a jack view. type: 1 mouse down, 8 mouse entered, 9 mouse exited (other types are
// ignored by the cable overlay); location in window coordinates; the keyboard modifiers held (Shift
// unplugs).
struct HZXControlPortMouseEvent {
    std::uint8_t type = 0;
    QPointF location;
    Qt::KeyboardModifiers modifiers;
};

class HZXControlPortDelegate {
public:
    virtual ~HZXControlPortDelegate() = default;
    virtual void portControlReceivedMouseEvent(const HZXControlPortMouseEvent& event) = 0;
};
