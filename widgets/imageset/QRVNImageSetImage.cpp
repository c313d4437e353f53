/*
 * Runs a drawing routine once per pixel ratio, keeps the result and paints it scaled into a target
 * rectangle. Drawing asks for the raster of the painter's device, so a move to a screen with
 * another ratio adds a raster and leaves the earlier ones in place. Tinting works on a copy made
 * at draw time, so the pen colour never enters the kept rasters.
 */
#include "widgets/imageset/QRVNImageSetImage.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

QRVNImageSetImage::QRVNImageSetImage(QSizeF size, DrawingRoutine routine) : size_(size), routine_(std::move(routine)) {}

QImage QRVNImageSetImage::imageForPixelRatio(qreal ratio) {
    // Written as a negation so that not-a-number also falls back to 1.
    if (!(ratio > 0))
        ratio = 1;
    for (const Raster& raster : rasters_)
        if (raster.ratio == ratio)
            return raster.image;
    QImage image;
    const QSize pixels(static_cast<int>(std::ceil(size_.width() * ratio)), static_cast<int>(std::ceil(size_.height() * ratio)));
    if (!pixels.isEmpty()) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        bool drew = false;
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            ++renders_;
            drew = routine_ && routine_(painter, QRectF(QPointF(0, 0), size_));
        }
        if (!drew)
            image = QImage();
    }
    // A null result is kept too, so a failing routine is not run again at this ratio until the
    // rasters are discarded.
    rasters_.push_back({ratio, image});
    return image;
}

void QRVNImageSetImage::draw(QPainter& painter, QRectF target, QRVNImageInterpolation interpolation) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image = imageForPixelRatio(ratio);
    if (image.isNull() || target.isEmpty())
        return;
    if (template_) {
        // The copy shares its pixels until the painter writes, then detaches, which leaves the
        // kept raster untouched.
        QImage tinted = image;
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), size_), painter.pen().color());
        tint.end();
        image = tinted;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != QRVNImageInterpolationNone);
    // The source rectangle is in raster pixels, not points: a 20 point image at ratio 2 is read as
    // 40 by 40.
    painter.drawImage(target, image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.restore();
}
