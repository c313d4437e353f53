/*
 * Each test answers false for a null event and otherwise passes the event's modifiers to the
 * overload on flags, so the key mapping is kept in one place.
 */
#include "foundation/extensions/QRVNEventExtensions.h"

#include <QInputEvent>

bool QRVNEventExtensions::isShiftPressed(const QInputEvent* event) { return event && isShiftPressed(event->modifiers()); }
bool QRVNEventExtensions::isControlPressed(const QInputEvent* event) { return event && isControlPressed(event->modifiers()); }
bool QRVNEventExtensions::isAltPressed(const QInputEvent* event) { return event && isAltPressed(event->modifiers()); }
bool QRVNEventExtensions::isCommandPressed(const QInputEvent* event) { return event && isCommandPressed(event->modifiers()); }
