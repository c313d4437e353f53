/*
 * Rasterises a shape's coverage, blurs it with three box passes, colours it and draws it moved by
 * the offset. Both draw routes share the same blurring step, which also reports where the image
 * belongs before the offset. The static route blurs on each call, while the instance route keeps
 * the image with the inputs it was made from and blurs again only when one of them differs. The
 * work is done in device pixels, and the image carries the pixel ratio so that it draws at its
 * size in points.
 */
#include "widgets/imageset/QRVNDropShadow.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One horizontal and one vertical running-sum pass of radius r over a coverage buffer (one byte a pixel,
// rows of `width`). The shadow is one colour, so blurring its coverage is blurring the shadow.
void boxBlur(std::vector<std::uint8_t>& coverage, int width, int height, int r, std::vector<int>& sums) {
    // A radius that rounds to 0 leaves the coverage as it was, so a tiny blur gives a sharp
    // shadow.
    if (r < 1 || width <= 0 || height <= 0)
        return;
    // The divisor stays the full window even at the borders, so pixels beyond the buffer count as
    // 0 and the edge fades out. With r = 2 the window is 5 pixels, and a lone 255 becomes 51 in
    // each of them.
    const int span = 2 * r + 1;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::copy(row, row + width, line.begin());
        int sum = 0;
        // Primes the sum with pixels 0 to r - 1. The loop adds pixel x + r before it writes and
        // drops x - r after, so each output covers x - r to x + r.
        for (int i = 0; i < r && i < width; ++i)
            sum += line[static_cast<std::size_t>(i)];
        for (int x = 0; x < width; ++x) {
            if (x + r < width)
                sum += line[static_cast<std::size_t>(x + r)];
            // The sum is at most 255 * span, so the quotient fits a byte.
            row[x] = static_cast<std::uint8_t>(sum / span);
            if (x - r >= 0)
                sum -= line[static_cast<std::size_t>(x - r)];
        }
    }
    // Down the columns a whole row at a time, keeping one running sum per column.
    const std::vector<std::uint8_t> source = coverage;
    // The caller passes the same vector to each pass, so the sums of the last one must be cleared.
    sums.assign(static_cast<std::size_t>(width), 0);
    const auto rowOf = [&](int y) { return source.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); };
    for (int y = 0; y < r && y < height; ++y)
        for (int x = 0; x < width; ++x)
            sums[static_cast<std::size_t>(x)] += rowOf(y)[x];
    for (int y = 0; y < height; ++y) {
        if (y + r < height)
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)] += rowOf(y + r)[x];
        std::uint8_t* out = coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(sums[static_cast<std::size_t>(x)] / span);
        if (y - r >= 0)
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)] -= rowOf(y - r)[x];
    }
}

} // namespace

QImage QRVNDropShadow::blurred(const QPainterPath& shape, double blurRadius, const QColor& color, qreal ratio, QPointF* topLeft) {
    const double blur = std::max(0.0, blurRadius);
    // The margin leaves room for the three passes and a soft edge. Blur 5 at ratio 2 gives r = 3,
    // so the passes reach 9 pixels, within the 6 points (12 pixels) added on each side.
    const QRectF area = shape.boundingRect().adjusted(-blur - 1, -blur - 1, blur + 1, blur + 1);
    *topLeft = area.topLeft();
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio)));
    if (pixels.isEmpty())
        return {};
    // The shape's coverage, blurred, then coloured.
    QImage mask(pixels, QImage::Format_Alpha8);
    // A new QImage holds undefined pixels, and the fill below paints only the shape.
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        // Coming after the scale, this shift is in points: a point p lands on pixel (p - topLeft)
        // * ratio.
        p.translate(-area.topLeft());
        p.fillPath(shape, QColor(0, 0, 0, 255));
    }
    const int width = pixels.width(), height = pixels.height();
    // Image rows may be padded to a multiple of four bytes, so they are copied into a buffer
    // without gaps, which boxBlur indexes as y * width.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy(mask.constScanLine(y), mask.constScanLine(y) + width,
                  coverage.begin() + static_cast<std::ptrdiff_t>(y) * width);
    // Three box passes approach a Gaussian whose visible edge spreads over about the blur radius.
    const int r = static_cast<int>(std::lround(blur * ratio / 3.0));
    std::vector<int> sums;
    for (int i = 0; i < 3; ++i)
        boxBlur(coverage, width, height, r, sums);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const QRgb shade = color.rgba();
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* in = coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            // Coverage scales the colour's own alpha: alpha 85 at coverage 51 gives 17. The colour
            // is then premultiplied to suit the image format.
            const int a = qAlpha(shade) * in[x] / 255;
            out[x] = qPremultiply(qRgba(qRed(shade), qGreen(shade), qBlue(shade), a));
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

void QRVNDropShadow::drawShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double blurRadius, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPointF topLeft;
    const QImage image = blurred(shape, blurRadius, color, ratio, &topLeft);
    if (!image.isNull())
        painter.drawImage(topLeft + offset, image);
}

void QRVNDropShadow::draw(QPainter& painter, const QPainterPath& shape, QPointF offset, double blurRadius, const QColor& color) {
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The offset is not compared because it is added only when drawing, so a moved shadow reuses
    // the image.
    if (image_.isNull() || ratio != ratio_ || blurRadius != blur_ || color != color_ || shape != shape_) {
        image_ = blurred(shape, blurRadius, color, ratio, &topLeft_);
        shape_ = shape;
        blur_ = blurRadius;
        color_ = color;
        ratio_ = ratio;
    }
    if (!image_.isNull())
        painter.drawImage(topLeft_ + offset, image_);
}
