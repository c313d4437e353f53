/*
 * Chooses how a knob reaches the screen at each draw. The dial angle is computed first, then
 * either matched to the nearest prerendered variant or used for live drawing, and the result goes
 * to the painter or, for a layer-backed knob, into its layer contents. Both routes end in the
 * knob's drawEverythingInRect, so they show the same picture.
 */
#include "widgets/knob/QRVNKnobDrawStrategyLegacy.h"

#include "widgets/knob/QRVNKnob.h"

#include <QPainter>
#include <QPointer>

void QRVNKnobDrawStrategyLegacy::drawForKnob(QRVNKnob* knob, QPainter& painter) {
    if (!knob)
        return;
    const bool prerender = knob->prerenderResolution() > 0 && knob->isEnabled();
    const double radians = knob->dialRadians();
    const QRectF visual = knob->knobVisualRect();
    std::uint64_t variant = 0;
    if (prerender) {
        if (knob->needsRedraw())
            drawKnobImagesForKnob(knob);
        variant = QRVNKnobVariantForRadians(knob->prerenderResolution(), radians);
    }
    if (knob->wantsLayer()) {
        // The image set can be null here if it was taken away through setKnobImages() while the
        // knob was not marked stale; the knob is then drawn live.
        if (prerender && knobImages_) {
            knob->setLayerContents((*knobImages_)[variant]);
            return;
        }
        QPointer<QRVNKnob> weak(knob);
        // The square and angle are captured by value, so this image keeps the dial where it is
        // now; a later value needs another layer update.
        knob->setLayerContents(std::make_shared<QRVNImageSetImage>(QSizeF(knob->size()), [weak, visual, radians](QPainter& p, QRectF) {
            if (!weak)
                return false;
            weak->drawEverythingInRect(p, visual, radians);
            return true;
        }));
        return;
    }
    if (prerender && knobImages_) {
        // Qt does not erase a WA_OpaquePaintEvent widget before painting, so blending a
        // translucent image would let the previous dial show through.
        if (knob->testAttribute(Qt::WA_OpaquePaintEvent))
            knobImages_->drawVariantOpaquely(painter, static_cast<double>(variant), QRectF(knob->rect()));
        else
            knobImages_->drawVariant(painter, static_cast<double>(variant), QRectF(knob->rect()));
        return;
    }
    knob->drawEverythingInRect(painter, visual, radians);
}

bool QRVNKnobDrawStrategyLegacy::needsExplicitLayerForKnob(QRVNKnob* knob) { return knob && knob->wantsLayer(); }

void QRVNKnobDrawStrategyLegacy::drawKnobImagesForKnob(QRVNKnob* knob) {
    knob->setNeedsRedraw(false);
    const std::uint64_t n = knob->prerenderResolution();
    if (n == 0)
        return;
    // The images may be drawn later than this call, so the routine checks that the knob still
    // exists.
    QPointer<QRVNKnob> weak(knob);
    const QRectF visual = knob->knobVisualRect();
    knobImages_ = QRVNImageSet::imageSetWithVariants(n, QSizeF(knob->size()), [weak, visual, n](QPainter& p, QRectF, std::uint64_t i) {
        if (weak)
            weak->drawEverythingInRect(p, visual, QRVNKnobRadiansForVariant(i, n));
    });
}
