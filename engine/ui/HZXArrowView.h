#pragma once
// A signal-flow arrow across its own rectangle, from one attachment point to another: straight, L-shaped
// (one corner, when the axes differ) or Z-shaped (a crook at crookPlacement of the way along the start
// axis), ending in a filled head whose tip lands on the end point and which stays inside the view.
// Geometry is computed with y growing upward (origin bottom left) and drawn mirrored into Qt's top-left
// coordinates. Modules place these between knobs and ports. Main thread.

#include "engine/ui/HZXArrowAttachmentPoint.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>

class HZXArrowView : public QWidget {
public:
    HZXArrowView(HZXArrowAttachmentPoint start, HZXArrowAttachmentPoint end, QWidget* parent = nullptr);
    static HZXArrowView* arrowFromCorner(HZXArrowAttachmentPoint start, HZXArrowAttachmentPoint end) {
        return new HZXArrowView(start, end);
    }
    static HZXArrowView* arrowLeftToRight();
    static HZXArrowView* arrowRightToLeft();
    static HZXArrowView* arrowTopToBottom();
    static HZXArrowView* arrowBottomToTop();

    HZXArrowAttachmentPoint startPoint;
    HZXArrowAttachmentPoint endPoint;
    double arrowHeadLength = 5;   // L, along the arrow
    double arrowHeadWidth = 9;    // W, across it
    double arrowShaftCap = 1;     // how far the shaft reaches into the head
    double strokeWidth = 2;
    QColor color;                 // the theme's panel text colour unless set
    double crookPlacement = 0.5;  // where a Z bends, from tail (0) to head (1)

    // Geometry, y up.
    QPointF pointForAttachment(const HZXArrowAttachmentPoint& attachment) const;
    QPointF arrowHeadCompensation() const;
    QPointF arrowTailCompensation() const;
    QPointF arrowHeadWidthCompensationForAttachment(const HZXArrowAttachmentPoint& attachment) const;
    QPointF arrowShaftCapCompensation() const;
    QPolygonF horizontalHeadAtPoint(QPointF point, bool facingRight) const;
    QPolygonF verticalHeadAtPoint(QPointF point, bool facingUp) const;
    // The shaft's points from tail to the capped end, and the head, y up.
    QPolygonF shaftPoints() const;
    QPolygonF headPolygon() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
