#pragma once
// Modifier-key tests on input events. Qt's own desktop mapping is used: the Command key of this system is
// Ctrl (Qt::ControlModifier), Alt is Option, and Control is the Meta/Super key or Alt: desktops take one
// of those two for moving windows by dragging anywhere in them (GNOME Super+drag; KDE Plasma 5 and Xfce
// Alt+drag), so a Control-drag (the knob's fine drag) needs the other one to reach the application.
// Any thread.

#include <Qt>

class QInputEvent;

class QRVNEventExtensions {
public:
    static bool isShiftPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::ShiftModifier); }
    static bool isControlPressed(Qt::KeyboardModifiers flags) {
        return flags.testFlag(Qt::MetaModifier) || flags.testFlag(Qt::AltModifier);
    }
    static bool isAltPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::AltModifier); }
    static bool isCommandPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::ControlModifier); }

    // The same on an event's modifiers; false for no event.
    static bool isShiftPressed(const QInputEvent* event);
    static bool isControlPressed(const QInputEvent* event);
    static bool isAltPressed(const QInputEvent* event);
    static bool isCommandPressed(const QInputEvent* event);
};
