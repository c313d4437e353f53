#pragma once
// One lazily drawn image of a fixed size in points. Its drawing routine runs the first time the image is
// drawn at a pixel ratio, into a transparent raster of size x ratio pixels, and the raster is kept for that
// ratio (a routine that reports failure leaves an image that draws nothing). The routine, and whatever it
// holds, lives as long as the image. A template image is a mask: drawn, it shows the painter's pen colour
// where the raster is opaque. GUI thread.

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

enum QRVNImageInterpolation {
    QRVNImageInterpolationDefault = 0,   // smooth
    QRVNImageInterpolationNone = 1,      // nearest pixel
    QRVNImageInterpolationLow = 2,
    QRVNImageInterpolationMedium = 3,
    QRVNImageInterpolationHigh = 4,
};

class QRVNImageSetImage {
public:
    // Draws the image into the rectangle (origin 0, 0, the image's size, y down); answers whether it drew.
    using DrawingRoutine = std::function<bool(QPainter& painter, QRectF rect)>;

    QRVNImageSetImage(QSizeF size, DrawingRoutine routine);

    QSizeF size() const { return size_; }
    bool isTemplate() const { return template_; }
    void setTemplate(bool isTemplate) { template_ = isTemplate; }

    // The raster for the pixel ratio (devicePixelRatio set), drawn now when there is none yet; a null image
    // when the size is empty or the routine failed.
    QImage imageForPixelRatio(qreal ratio);
    // How many rasters the routine has drawn so far.
    int renderCount() const { return renders_; }
    // Forgets the rasters; the next draw runs the routine again.
    void discardRasters() { rasters_.clear(); }

    // Draws the whole image into the target rectangle at the painter's pixel ratio, composited with the
    // painter's current mode and opacity.
    void draw(QPainter& painter, QRectF target, QRVNImageInterpolation interpolation = QRVNImageInterpolationDefault);

private:
    struct Raster {
        qreal ratio;
        QImage image;
    };
    QSizeF size_;
    DrawingRoutine routine_;
    bool template_ = false;
    int renders_ = 0;
    std::vector<Raster> rasters_;
};
