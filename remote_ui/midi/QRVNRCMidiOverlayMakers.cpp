/*
 * Creates each overlay view, then gives it the caller's shape. Neither maker sets a view model
 * query, so the result paints nothing until one is supplied.
 */
#include "remote_ui/midi/QRVNRCMidiOverlayMakers.h"

#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"

QWidget* QRVNRCMidiMakeCircleOverlay(double circleWidth, QPointF circleOffset) {
    auto* circle = QRVNSetupView::create<QRVNRCMidiOverlayViewCircle>();
    circle->setCircleWidth(circleWidth);   // before the offset: the offset lays the caption out
    circle->setCircleOffset(circleOffset);
    return circle;
}

QWidget* QRVNRCMidiMakeRectangleOverlay(double borderRadius) {
    auto* rectangle = QRVNSetupView::create<QRVNRCMidiOverlayViewRectangle>();
    rectangle->setBorderRadius(borderRadius);
    return rectangle;
}
