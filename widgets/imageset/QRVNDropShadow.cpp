#include "widgets/imageset/QRVNDropShadow.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One horizontal and one vertical running-sum pass of radius r over premultiplied ARGB.
void boxBlur(QImage& image, int r) {
    if (r < 1)
        return;
    const int w = image.width(), h = image.height();
    std::vector<QRgb> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](int count, int length, auto&& at) {
        for (int k = 0; k < count; ++k) {
            for (int i = 0; i < length; ++i)
                line[static_cast<std::size_t>(i)] = *at(k, i);
            int sum[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= length)
                    return;
                const QRgb p = line[static_cast<std::size_t>(i)];
                sum[0] += sign * qAlpha(p), sum[1] += sign * qRed(p), sum[2] += sign * qGreen(p), sum[3] += sign * qBlue(p);
            };
            for (int i = -r; i < r; ++i)
                add(i, 1);
            const int span = 2 * r + 1;
            for (int i = 0; i < length; ++i) {
                add(i + r, 1);
                *at(k, i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                add(i - r, -1);
            }
        }
    };
    pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
    pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
}

} // namespace

QImage QRVNDropShadow::blurred(const QPainterPath& shape, double blurRadius, const QColor& color, qreal ratio, QPointF* topLeft) {
    const double blur = std::max(0.0, blurRadius);
    const QRectF area = shape.boundingRect().adjusted(-blur - 1, -blur - 1, blur + 1, blur + 1);
    *topLeft = area.topLeft();
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        p.translate(-area.topLeft());
        p.fillPath(shape, color);
    }
    // Three box passes approach a Gaussian whose visible edge spreads over about the blur radius.
    const int r = static_cast<int>(std::lround(blur * ratio / 3.0));
    for (int i = 0; i < 3; ++i)
        boxBlur(image, r);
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
