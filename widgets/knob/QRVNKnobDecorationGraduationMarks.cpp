/*
 * Paints a fixed ring of ticks around the knob. The first draw creates a cache image whose routine
 * works out the ticks, and later draws just paint that image over the knob's rectangle. The
 * routine reads divisions, colour, radius and range when it runs, not when it is created.
 */
#include "widgets/knob/QRVNKnobDecorationGraduationMarks.h"

#include "widgets/knob/QRVNKnob.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

std::shared_ptr<QRVNKnobDecorationGraduationMarks> QRVNKnobDecorationGraduationMarks::decoration() {
    return std::make_shared<QRVNKnobDecorationGraduationMarks>();
}

void QRVNKnobDecorationGraduationMarks::drawForKnob(QRVNKnob* knob, QPainter& painter, double) {
    if (!knob)
        return;
    if (!cache_) {
        // The marks own the cache and the cache owns this routine, so a strong pointer here would
        // form a cycle that never frees. Marks not held by a shared pointer give an empty weak one
        // and draw nothing.
        std::weak_ptr<QRVNKnobDecorationGraduationMarks> self = weak_from_this();
        QPointer<QRVNKnob> weakKnob(knob);
        cache_ = std::make_shared<QRVNImageSetImage>(QSizeF(knob->size()), [self, weakKnob](QPainter& p, QRectF) {
            auto marks = self.lock();
            // Zero divisions must leave before the step is divided by them.
            if (!marks || !weakKnob || marks->divisions_ == 0)
                return false;
            QRVNKnob* k = weakKnob;
            const QPointF c = QRectF(k->rect()).center();
            const double r1 = k->radius() + 2.5, r2 = r1 + 2.5;
            // With 300 degrees of travel the ticks run from -120 to -420 degrees, clockwise from
            // lower left to lower right; 14 divisions make the step about -21.4.
            const double a0 = QRVNKnobCalculateDialRadians(k->minValue(), k->minValue(), k->maxValue(), k->travelAngle(), 1);
            const double a1 = QRVNKnobCalculateDialRadians(k->maxValue(), k->minValue(), k->maxValue(), k->travelAngle(), 1);
            const double step = (a1 - a0) / marks->divisions_;
            QPainterPath path;
            for (int i = 0; i <= marks->divisions_; ++i) {
                const double a = a0 + i * step;
                // Knob angles are y-up; the painter's y runs down.
                path.moveTo(c.x() + r1 * std::cos(a), c.y() - r1 * std::sin(a));
                path.lineTo(c.x() + r2 * std::cos(a), c.y() - r2 * std::sin(a));
            }
            QPen pen(marks->color_, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            return true;
        });
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cache_->draw(painter, QRectF(knob->rect()));
    painter.restore();
}
