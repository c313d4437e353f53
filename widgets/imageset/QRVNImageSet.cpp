/*
 * Builds a row of lazily drawn images from one drawing handler and draws them by variant number.
 * The drawing calls find their image through the clamped lookup, which turns a fractional or
 * out-of-range number into a valid index. Blending first splits a position into two weighted
 * steps, then sends each visible step through the ordinary alpha draw. Painter state is saved and
 * restored around each draw.
 */
#include "widgets/imageset/QRVNImageSet.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QRVNImageSet::QRVNImageSet(std::uint64_t variants, QSizeF size, DrawingHandler handler) : size_(size) {
    // The images share one handler object, each with its own variant number, so state inside the
    // handler is common to them and lives until the last image lets go.
    auto shared = std::make_shared<DrawingHandler>(std::move(handler));
    images_.reserve(variants);
    for (std::uint64_t i = 0; i < variants; ++i)
        images_.push_back(std::make_shared<QRVNImageSetImage>(size, [shared, i](QPainter& painter, QRectF rect) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (*shared)
                (*shared)(painter, rect, i);
            // Reports success even with an empty handler, so the image keeps a transparent raster.
            return true;
        }));
}

std::shared_ptr<QRVNImageSet> QRVNImageSet::imageSetWithVariants(std::uint64_t variants, QSizeF size, DrawingHandler handler) {
    return std::make_shared<QRVNImageSet>(variants, size, std::move(handler));
}

std::shared_ptr<QRVNImageSetImage> QRVNImageSet::imageForClampedVariant(double x) const {
    if (images_.empty())
        return nullptr;
    const double floored = std::floor(x);
    const double last = static_cast<double>(images_.size() - 1);
    // Not-a-number is caught first, since converting it to an index would be undefined. With 5
    // images, 3.9 picks 3, 7 picks 4 and -2 picks 0.
    const double index = std::isnan(floored) ? 0.0 : std::clamp(floored, 0.0, last);
    return images_[static_cast<std::size_t>(index)];
}

std::shared_ptr<QRVNImageSetImage> QRVNImageSet::operator[](std::size_t index) const {
    return index < images_.size() ? images_[index] : nullptr;
}

void QRVNImageSet::drawVariant(QPainter& painter, double variant, QRectF rect) {
    drawVariant(painter, variant, rect, QRVNImageInterpolationDefault, 1.0);
}

void QRVNImageSet::drawVariant(QPainter& painter, double variant, QRectF rect, QRVNImageInterpolation interpolation) {
    drawVariant(painter, variant, rect, interpolation, 1.0);
}

void QRVNImageSet::drawVariant(QPainter& painter, double variant, QRectF rect, QRVNImageInterpolation interpolation, double alpha) {
    auto image = imageForClampedVariant(variant);
    if (!image)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Multiplies, so an opacity the caller has already set still applies.
    painter.setOpacity(painter.opacity() * alpha);
    image->draw(painter, rect, interpolation);
    painter.restore();
}

void QRVNImageSet::drawVariantOpaquely(QPainter& painter, double variant, QRectF rect) {
    auto image = imageForClampedVariant(variant);
    if (!image)
        return;
    painter.save();
    // Source mode at full opacity copies the variant's pixels, so what was below does not show
    // through its transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(1.0);
    image->draw(painter, rect, QRVNImageInterpolationNone);
    painter.restore();
}

std::array<QRVNImageSetBlendStep, 2> QRVNImageSet::blendSteps(double position) {
    if (!(position >= 0))
        position = 0;   // negative and not-a-number positions show the first variant
    const double f = std::floor(position), c = std::ceil(position);
    const auto lower = static_cast<std::uint64_t>(std::max(f, 0.0)), upper = static_cast<std::uint64_t>(std::max(c, 0.0));
    // A whole position needs one draw only, so the second step gets alpha 0.
    if (lower == upper)
        return {QRVNImageSetBlendStep{lower, 1.0}, QRVNImageSetBlendStep{upper, 0.0}};
    const double t = position - f;
    // The squares of the two alphas add up to 1. Position 2.25 gives variant 2 at about 0.87 and
    // variant 3 at 0.5.
    return {QRVNImageSetBlendStep{lower, std::sqrt(1.0 - t)}, QRVNImageSetBlendStep{upper, std::sqrt(t)}};
}

void QRVNImageSet::drawBlendedVariant(QPainter& painter, double position, QRectF rect, QRVNImageInterpolation interpolation) {
    const auto steps = blendSteps(position);
    for (const QRVNImageSetBlendStep& step : steps)
        if (step.alpha > 0)
            drawVariant(painter, static_cast<double>(step.variant), rect, interpolation, step.alpha);
}

void QRVNImageSet::setTemplate(bool isTemplate) {
    for (auto& image : images_)
        if (image)
            image->setTemplate(isTemplate);
}
