/*
 * Composes the fade into a cached image and blits that image on each paint. Both setters and a
 * resize drop the cache, and the next fadeImage call rebuilds it in two passes: the gradient lays
 * down the alpha, then the panel brush supplies the colour.
 */
#include "engine/ui/HZXMultiLabelFadeView.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"

#include <QLinearGradient>
#include <QPainter>

HZXMultiLabelFadeView::HZXMultiLabelFadeView(QWidget* parent) : QRVNSetupView(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HZXMultiLabelFadeView::setup() {
    const QColor white(Qt::white);
    const QColor clear = QRVNColor::transparentize(white, 1.0);
    // The white never shows, because only the alpha of these stops survives the composition. In a
    // view 100 high the ramps cover the outer 20 at each end.
    fade_ = {{0.0, white}, {0.2, clear}, {0.8, clear}, {1.0, white}};
}

void HZXMultiLabelFadeView::setIsHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    cache_ = QImage();
    update();
}

void HZXMultiLabelFadeView::setFade(const QGradientStops& fade) {
    fade_ = fade;
    cache_ = QImage();
    update();
}

void HZXMultiLabelFadeView::resizeEvent(QResizeEvent* event) {
    cache_ = QImage();
    QRVNSetupView::resizeEvent(event);
}

QImage HZXMultiLabelFadeView::fadeImage() const {
    if (!cache_.isNull() && cache_.size() == size()) return cache_;
    // An image with a zero side would be null and could not be painted on.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // 0 at the bottom and 1 at the top, or 0 at the left and 1 at the right.
    QLinearGradient gradient = horizontal_ ? QLinearGradient(0, 0, width(), 0) : QLinearGradient(0, height(), 0, 0);
    gradient.setStops(fade_);
    painter.fillRect(image.rect(), gradient);
    // SourceIn scales the brush by the alpha already in the image, so the panel comes out half
    // opaque where the gradient is at 0.5.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Without a pattern the plain panel colour; without either the fade stays clear rather than white.
    QBrush panel = HZXTheme::brush(kHZXThemePanelBackgroundPattern);
    if (panel.style() == Qt::NoBrush) panel = HZXTheme::brush(kHZXThemePanelBackgroundColor);
    if (panel.style() == Qt::NoBrush) panel = QBrush(Qt::transparent);
    painter.fillRect(image.rect(), panel);
    painter.end();
    cache_ = image;
    return cache_;
}

void HZXMultiLabelFadeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, fadeImage());
}
