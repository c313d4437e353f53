/*
 * Replaces the rectangle's paths and caption placement with circular ones, while the base class
 * keeps the model pull, the colours and the drawing. The paths need a known width, so paintEvent
 * derives it before handing over to the base.
 */
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"

void QRVNRCMidiOverlayViewCircle::setup() {
    QRVNRCMidiOverlayViewRectangle::setup();
    circleWidth_ = -1;
    setStrokeWidth(2);
}

void QRVNRCMidiOverlayViewCircle::setCircleOffset(QPointF offset) {
    if (offset == circleOffset_)
        return;
    circleOffset_ = offset;
    repositionCaptionField();
}

void QRVNRCMidiOverlayViewCircle::deriveCircleWidth() {
    // A 50 by 60 widget with stroke 2 gives 50 - 4 = 46, which later resizes leave as it is.
    if (circleWidth_ < 0)
        circleWidth_ = std::min(width(), height()) - 2 * strokeWidth();
}

QRectF QRVNRCMidiOverlayViewCircle::circleSquare() const {
    const double d = circleWidth_ - strokeWidth() / 2;
    // The offset is y-up; the widget's y runs down.
    return QRectF((width() - d) / 2 + circleOffset_.x(), (height() - d) / 2 - circleOffset_.y(), d, d);
}

QPainterPath QRVNRCMidiOverlayViewCircle::pathForFill() {
    QPainterPath path;
    path.addEllipse(circleSquare());
    return path;
}

QPainterPath QRVNRCMidiOverlayViewCircle::pathForOutline() {
    // Width 40 and stroke 2 give a fill 39 across and an outline path 37 across; the pen adds 1 on
    // each side, so both end at the same edge.
    const double inset = strokeWidth() / 2;
    QPainterPath path;
    path.addEllipse(circleSquare().adjusted(inset, inset, -inset, -inset));
    return path;
}

void QRVNRCMidiOverlayViewCircle::positionCaptionField(QLabel* field) {
    ++captionLayouts_;
    // A width still at -1 becomes 0 here, and the height then comes from the size hint.
    const int w = std::max(0, int(std::lround(circleWidth_)));
    const int h = w > 0 && field->heightForWidth(w) > 0 ? field->heightForWidth(w) : field->sizeHint().height();
    const double centreX = width() / 2.0 - circleOffset_.x();
    const double centreY = height() / 2.0 - circleOffset_.y();
    field->setGeometry(int(std::lround(centreX - w / 2.0)), int(std::lround(centreY - h / 2.0)), w, h);
}

void QRVNRCMidiOverlayViewCircle::paintEvent(QPaintEvent* event) {
    deriveCircleWidth();
    QRVNRCMidiOverlayViewRectangle::paintEvent(event);
}
