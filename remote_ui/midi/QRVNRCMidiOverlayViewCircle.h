#pragma once
// The overlay over a knob: a circle of circleWidth (derived once from the size at the first paint when
// negative) moved by circleOffset (y up: (0, 8) lifts it 8 points), its caption shifted with it and as
// wide as the circle. GUI thread.

#include "remote_ui/midi/QRVNRCMidiOverlayViewRectangle.h"

#include <QPointF>

class QRVNRCMidiOverlayViewCircle : public QRVNRCMidiOverlayViewRectangle {
public:
    explicit QRVNRCMidiOverlayViewCircle(QWidget* parent = nullptr) : QRVNRCMidiOverlayViewRectangle(parent) {}

    double circleWidth() const { return circleWidth_; }
    // The caption is not laid out again.
    void setCircleWidth(double width) { circleWidth_ = width; }
    QPointF circleOffset() const { return circleOffset_; }
    // An equal point changes nothing; another one lays the caption out again.
    void setCircleOffset(QPointF offset);
    int captionLayouts() const { return captionLayouts_; }

    QPainterPath pathForFill() override;
    QPainterPath pathForOutline() override;

protected:
    void setup() override;
    void positionCaptionField(QLabel* field) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void deriveCircleWidth();
    QRectF circleSquare() const;

    double circleWidth_ = 0;
    QPointF circleOffset_;
    int captionLayouts_ = 0;
};
