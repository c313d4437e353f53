#pragma once
// Modifier-key tests on input events. Qt's own desktop mapping is used: the Command key of this system is
// Ctrl (Qt::ControlModifier), Control is the Meta/Super key (Qt::MetaModifier), Alt is Option. Any thread.

#include <Qt>

class QInputEvent;

class QRVNEventExtensions {
public:
    static bool isShiftPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::ShiftModifier); }
    static bool isControlPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::MetaModifier); }
    static bool isAltPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::AltModifier); }
    static bool isCommandPressed(Qt::KeyboardModifiers flags) { return flags.testFlag(Qt::ControlModifier); }

    // The same on an event's modifiers; false for no event.
    static bool isShiftPressed(const QInputEvent* event);
    static bool isControlPressed(const QInputEvent* event);
    static bool isAltPressed(const QInputEvent* event);
    static bool isCommandPressed(const QInputEvent* event);
};
