#pragma once
// Where the popup panel first appears: its top-right corner 40 points right of and 40 points above the
// synth window's top-right corner, then kept on the synth window's screen. Top-down coordinates.
// Stateless.

#include <QRectF>

// The rectangle with its origin clamped into the bounding rectangle: x into [left, right - width], y into
// [top, bottom - height], the lower bound first, so a rectangle larger than the bounds ends at the upper
// bound's value (left or top minus the excess).
QRectF QRVNRCKeepRectInsideBoundingRect(const QRectF& rect, const QRectF& bounding);

// The panel's frame beside the parent window's frame, clamped into the screen's full geometry.
QRectF QRVNRCPopupFrameBesideWindow(const QRectF& parentFrame, const QSizeF& panelSize, const QRectF& screenGeometry);
