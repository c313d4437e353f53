/*
 * Paints one image in logical units, so a 40 by 40 pixel image with a device pixel ratio of 2
 * counts as 20 by 20.
 */
#include "widgets/button/QRVNButtonImageView.h"

#include <QPainter>

QRVNButtonImageView::QRVNButtonImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptDrops(false);
}

void QRVNButtonImageView::setImage(const QImage& image) {
    // Only a change of logical size makes the parent lay out again; otherwise a repaint is enough.
    const bool resized = image.deviceIndependentSize() != image_.deviceIndependentSize();
    image_ = image;
    if (resized)
        updateGeometry();
    update();
}

QSize QRVNButtonImageView::sizeHint() const {
    if (image_.isNull())
        return QSize(0, 0);
    return image_.deviceIndependentSize().toSize();
}

void QRVNButtonImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = image_.deviceIndependentSize();
    // A 40 by 20 image in a 20 by 20 view becomes 20 by 10 and is drawn from y = 5.
    if (size.width() > width() || size.height() > height())
        size = size.scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, image_);
}
