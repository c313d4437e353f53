/*
 * Strokes the shape that a set of key shapes gives at the current value, interpolated afresh at
 * each paint. Setup and every resize call recalculateMorph, through which a subclass can hand new
 * shapes to setMorph, while a new value only asks for a repaint.
 */
#include "engine/ui/HZXBezierMorphView.h"

#include "engine/ui/HZXTheme.h"

#include <QPainter>

HZXBezierMorphView::HZXBezierMorphView(QWidget* parent) : QRVNSetupView(parent) {}

void HZXBezierMorphView::setup() { recalculateMorph(); }

void HZXBezierMorphView::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    recalculateMorph();
}

void HZXBezierMorphView::setMorph(std::shared_ptr<QRVNBezierMorph> morph) {
    morph_ = std::move(morph);
    requestUpdate();
}

void HZXBezierMorphView::setScalarValue(double value) {
    if (value == value_) return;
    value_ = value;
    requestUpdate();
}

void HZXBezierMorphView::paintEvent(QPaintEvent*) {
    if (!morph_) return;
    QRVNBezierPathRef path = morph_->interpolateAtPosition(value_);
    if (!path) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A shape's y lands at height() - y: in a view 100 high, 10 is drawn at 90.
    painter.translate(0, height());
    painter.scale(1, -1);
    QPen pen(HZXTheme::color(kHZXThemePanelTextColor), 2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path->toPainterPath());
}
