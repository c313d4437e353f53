/*
 * Paints the frame in one pass: a filled ring between the square bounds and a rounded path, then
 * three thin outlines on top.
 */
#include "engine/ui/HZXSnapshotPadBorderView.h"

#include "engine/ui/HZXTheme.h"

#include <QPainter>

HZXSnapshotPadBorderView::HZXSnapshotPadBorderView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

QPainterPath HZXSnapshotPadBorderView::insetRoundedRect(double inset) const {
    QPainterPath path;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Shrinking the radius with the inset keeps the curves concentric: 8.5 gives 4 at an inset of
    // 4.5 and 3 at 5.5.
    const double radius = std::max(cornerRadius_ - inset, 0.0);
    path.addRoundedRect(box, radius, radius);
    return path;
}

QColor HZXSnapshotPadBorderView::getPanelBackground() {
    const QColor pattern = HZXTheme::color(QString::fromLatin1(kHZXThemePanelBackgroundPattern));
    return pattern.isValid() ? pattern : HZXTheme::color(QString::fromLatin1(kHZXThemePanelBackgroundColor));
}

void HZXSnapshotPadBorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addRect(QRectF(rect()));
    ring.addPath(insetRoundedRect(4.5));
    // Odd-even filling makes the inner path a hole in the rectangle, so the pad beneath stays
    // visible.
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, getPanelBackground());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(HZXTheme::color(QString::fromLatin1(kHZXThemeRimColor)), 1.0));
    // The half-point inset puts the 1-point line wholly inside the bounds.
    painter.drawPath(insetRoundedRect(0.5));
    painter.drawPath(insetRoundedRect(4.5));
    painter.setPen(QPen(HZXTheme::color(QString::fromLatin1(kHZXThemeGutterColor)), 1.0));
    painter.drawPath(insetRoundedRect(5.5));
}
