#pragma once
// A fixed number of same-size variants of a widget's look (one per dial position, one per brightness step),
// each drawn by the caller's routine the first time it is needed and kept per pixel ratio. Variants are
// picked by number, clamped to the last one. Created with at least one variant; blend positions are 0 or
// above. GUI thread.

#include "widgets/imageset/QRVNImageSetImage.h"

#include <QRectF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// One draw of a blend: a variant at an alpha.
struct QRVNImageSetBlendStep {
    std::uint64_t variant;
    double alpha;
};

class QRVNImageSet {
public:
    // Draws variant `variant` into `rect` (always origin 0, 0 and the set's size, y down).
    using DrawingHandler = std::function<void(QPainter& painter, QRectF rect, std::uint64_t variant)>;

    QRVNImageSet(std::uint64_t variants, QSizeF size, DrawingHandler handler);
    static std::shared_ptr<QRVNImageSet> imageSetWithVariants(std::uint64_t variants, QSizeF size, DrawingHandler handler);

    // Source-over at alpha 1 with the default interpolation, or with the given interpolation and alpha.
    void drawVariant(QPainter& painter, double variant, QRectF rect);
    void drawVariant(QPainter& painter, double variant, QRectF rect, QRVNImageInterpolation interpolation);
    void drawVariant(QPainter& painter, double variant, QRectF rect, QRVNImageInterpolation interpolation, double alpha);
    // Replaces the destination pixels (transparency included) with the variant: for opaque views.
    void drawVariantOpaquely(QPainter& painter, double variant, QRectF rect);
    // Between the two variants either side of the position: the lower at alpha sqrt(1 - t), the upper over
    // it at alpha sqrt(t), which keeps the combined opacity up in the middle of a blend.
    void drawBlendedVariant(QPainter& painter, double position, QRectF rect,
                            QRVNImageInterpolation interpolation = QRVNImageInterpolationDefault);
    // The draws drawBlendedVariant makes for a position, in order (the second has alpha 0 and is not drawn
    // when the position is whole).
    static std::array<QRVNImageSetBlendStep, 2> blendSteps(double position);

    // The image at min(floor(x), count - 1) (a negative x reads as 0); null for an empty set.
    std::shared_ptr<QRVNImageSetImage> imageForClampedVariant(double x) const;
    // The image at exactly that index; null past the end.
    std::shared_ptr<QRVNImageSetImage> operator[](std::size_t index) const;
    std::size_t count() const { return images_.size(); }
    QSizeF size() const { return size_; }

    // Sets the template flag (drawn as a mask in the pen colour) on every image.
    void setTemplate(bool isTemplate);

    const std::vector<std::shared_ptr<QRVNImageSetImage>>& images() const { return images_; }
    void setImages(std::vector<std::shared_ptr<QRVNImageSetImage>> images) { images_ = std::move(images); }

private:
    QSizeF size_;
    std::vector<std::shared_ptr<QRVNImageSetImage>> images_;
};
