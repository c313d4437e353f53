/*
 * Computes widget rectangles and centres in window, screen or parent coordinates, giving empty
 * values for a null widget.
 */
#include "foundation/extensions/QRVNViewExtensions.h"

#include <QWindow>

QRect QRVNViewExtensions::frameRelativeToWindow(const QWidget* view) {
    if (!view)
        return {};
    const QWidget* window = view->window();
    return QRect(view->mapTo(window, QPoint(0, 0)), view->size());
}

QRect QRVNViewExtensions::frameRelativeToScreen(const QWidget* view) {
    if (!view || !view->window()->windowHandle())
        return {};
    return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
}

QPointF QRVNViewExtensions::center(const QWidget* view) {
    if (!view)
        return {};
    // Dividing by 2.0 keeps halves: x 10 and width 5 give 12.5.
    return QPointF(view->x() + view->width() / 2.0, view->y() + view->height() / 2.0);
}
