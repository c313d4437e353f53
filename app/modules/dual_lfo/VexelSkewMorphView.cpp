#include "app/modules/dual_lfo/VexelSkewMorphView.h"

#include "engine/ui/HZXTheme.h"

#include <QPainter>

#include <algorithm>

VexelSkewMorphView::VexelSkewMorphView(QWidget* parent) : QWidget(parent) {
    resize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QPolygonF VexelSkewMorphView::shapeAtValue(double value) {
    const double t = std::clamp(value, 0.0, 1.0);
    const double x = 3, y = 3, w = 30, h = 12;
    // Top-left origin: up from the bottom-left corner to the peak at the skew, down to the bottom-right.
    // Skew 0 is the falling ramp, 1 the rising one.
    return QPolygonF({QPointF(x, y + h), QPointF(x + w * t, y), QPointF(x + w, y + h)});
}

void VexelSkewMorphView::setScalarValue(double value) {
    if (value == value_) return;
    value_ = value;
    update();
}

void VexelSkewMorphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor));
    if (!colour.isValid()) colour = QColor::fromRgbF(0.37f, 0.35f, 0.35f);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(shapeAtValue(value_));
}
