#pragma once
// Distances in from the four edges of a rectangle, in points: padding around a stack of views, the gap
// between a scroller's bounds and its drawn bar. Top-down coordinates. Plain value; any thread.

#include <QRectF>

struct QRVNEdgeInsets {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;

    // The rectangle moved in by the insets (its size may come out negative when they overlap).
    QRectF inset(const QRectF& rect) const {
        return QRectF(rect.x() + left, rect.y() + top, rect.width() - left - right, rect.height() - top - bottom);
    }
    friend bool operator==(const QRVNEdgeInsets&, const QRVNEdgeInsets&) = default;
};
