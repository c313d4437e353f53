/*
 * Draws a round indicator light and decides when it needs repainting. Setters store a value and
 * then either request a repaint or mark the cached images stale, and painting does the costly work
 * later. A paint either draws straight through drawLED or picks a brightness step from an image
 * set kept per colour, whose routine ends in the same drawLED. Flashes go through the ordinary
 * colour and brightness setters, with isFlashing_ deciding whether those write the shown values or
 * the saved ones, so the moment that flag changes matters.
 */
#include "widgets/led/QRVNLEDView.h"

#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNNumeric.h"
#include "widgets/imageset/QRVNDropShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// NaN counts as different even from another NaN, so it never passes as unchanged.
bool differs(double a, double b) { return a != b || std::isnan(a) || std::isnan(b); }
// Cache key with 16 bits per channel, alpha included. Colours given in different models share an
// entry when they convert to the same channel values.
quint64 keyOf(const QColor& color) { return color.rgba64(); }
} // namespace

QRVNLEDView::QRVNLEDView(QWidget* parent) : QRVNLEDView(QColor(Qt::red), 0, parent) {}

QRVNLEDView::QRVNLEDView(const QColor& color, std::uint64_t prerenderResolution, QWidget* parent) : QWidget(parent) {
    flashTimer_.setSingleShot(true);
    QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] { flashTimerFired(); });
    // Runs before the two assignments below because it resets colour and resolution; after them it
    // would discard the arguments.
    QRVNLEDView::setup();
    color_ = color;
    prerenderResolution_ = prerenderResolution;
}

QRVNLEDView::~QRVNLEDView() = default;

void QRVNLEDView::setup() {
    isFlashing_ = false;
    flashTimer_.stop();
    prerenderedImages_.clear();
    brightness_ = 0;
    color_ = Qt::red;
    prerenderResolution_ = 0;
    bulbWidth_ = 8;
    maxGlowWidth_ = 6;
    gutterWidth_ = 1;
    rimWidth_ = 1.5;
    gutterColor_ = QColor();
    rimColor_ = QColor();
    if (!clock_)
        clock_ = std::make_shared<QRVNClock>();
}

// Setters

void QRVNLEDView::setColor(const QColor& color) {
    // During a flash the new colour goes to the saved one, so the flash stays visible and the
    // colour appears when it ends. Outside a flash a repaint is enough: image sets are keyed by
    // colour, so none becomes stale.
    if (isFlashing_) {
        originalColor_ = color;
        return;
    }
    if (color == color_)
        return;
    color_ = color;
    setNeedsDisplay();
}

void QRVNLEDView::setBrightness(double brightness) {
    if (isFlashing_) {
        originalBrightness_ = brightness;
        return;
    }
    if (!differs(brightness, brightness_))
        return;
    brightness_ = brightness;
    updateVariantToDraw();
}

// Measurements affect both the images and the size hint, so the cache is marked stale and layouts
// are told to ask again.
void QRVNLEDView::sizeChanged() {
    setNeedsRedraw(true);
    updateGeometry();
}

void QRVNLEDView::setBulbWidth(double width) {
    if (!differs(width, bulbWidth_))
        return;
    bulbWidth_ = width;
    sizeChanged();
}

void QRVNLEDView::setMaxGlowWidth(double width) {
    if (!differs(width, maxGlowWidth_))
        return;
    maxGlowWidth_ = width;
    sizeChanged();
}

void QRVNLEDView::setGutterWidth(double width) {
    if (!differs(width, gutterWidth_))
        return;
    gutterWidth_ = width;
    if (gutterColor_.isValid())
        sizeChanged();
}

void QRVNLEDView::setRimWidth(double width) {
    if (!differs(width, rimWidth_))
        return;
    rimWidth_ = width;
    // The rim is drawn and measured only together with the gutter, so the gutter colour is what
    // decides here.
    if (gutterColor_.isValid())
        sizeChanged();
}

void QRVNLEDView::setGutterColor(const QColor& color) {
    if (color == gutterColor_)
        return;
    gutterColor_ = color;
    if (gutterWidth_ > 0)
        sizeChanged();
}

void QRVNLEDView::setRimColor(const QColor& color) {
    if (color == rimColor_)
        return;
    rimColor_ = color;
    if (rimWidth_ > 0)
        sizeChanged();
}

void QRVNLEDView::setPrerenderResolution(std::uint64_t resolution) {
    if (resolution == prerenderResolution_)
        return;
    prerenderResolution_ = resolution;
    setNeedsRedraw(true);
    // The same brightness falls on another step of the new scale: 0.5 is step 2 of 5 but step 5 of
    // 11.
    updateVariantToDraw();
}

void QRVNLEDView::setNeedsRedraw(bool needsRedraw) {
    needsRedraw_ = needsRedraw;
    if (needsRedraw)
        setNeedsDisplay();
}

void QRVNLEDView::setNeedsDisplay() { update(); }

void QRVNLEDView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hidden widgets may hear of the same size again (each grab of one sends its pending resize).
    if (event->size() == lastSize_)
        return;
    lastSize_ = event->size();
    setNeedsRedraw(true);
}

// Flash

void QRVNLEDView::flashForTime(double seconds, double brightness, const QColor& color) {
    if (!isFlashing_) {
        // Order matters: the originals are saved first, then the setters run while isFlashing_ is
        // still false. With the flag already set they would overwrite the saved values and show
        // nothing.
        originalColor_ = color_;
        originalBrightness_ = brightness_;
        setColor(color);
        setBrightness(brightness);
    }
    isFlashing_ = true;
    flashEnd_ = clock_->time() + seconds;
    flashTimer_.stop();
    // Rounded up to whole milliseconds so the timer isn't asked to fire before the end. A negative
    // duration becomes 0 and ends the flash on a coming pass of the event loop.
    flashTimer_.start(std::max(0, static_cast<int>(std::ceil(seconds * 1000))));
}

void QRVNLEDView::flashTimerFired() {
    if (!isFlashing_)
        return;
    const double left = flashEnd_ - clock_->time();
    if (left > 1e-6) {   // a microsecond early counts as on time (sums of seconds round)
        // Woken early (a clock of its own, or a coarse timer): wait for the rest.
        flashTimer_.start(std::max(1, static_cast<int>(std::ceil(left * 1000))));
        return;
    }
    restoreBrightnessAndColor();
}

void QRVNLEDView::restoreBrightnessAndColor() {
    // Cleared before the setters run, otherwise they would store the values back into the
    // originals and the flash look would stay.
    isFlashing_ = false;
    flashTimer_.stop();
    setBrightness(originalBrightness_);
    setColor(originalColor_);
}

// Variants

std::uint64_t QRVNLEDView::variantForBrightness(double brightness) const {
    const std::uint64_t n = prerenderResolution_;
    // Also keeps n - 1 from wrapping when n is 0. With 5 steps, 0.6 gives round(2.4) = 2, which is
    // then shown as brightness 0.5.
    if (n < 2)
        return 0;
    const double b = clamp(brightness, 0, 1);
    return static_cast<std::uint64_t>(std::round(static_cast<double>(n - 1) * b));
}

double QRVNLEDView::brightnessForVariant(std::uint64_t variant) const {
    const std::uint64_t n = prerenderResolution_;
    if (n < 2)
        return 0;
    return static_cast<double>(variant) / static_cast<double>(n - 1);
}

void QRVNLEDView::updateVariantToDraw() {
    if (prerenderResolution_ == 0) {
        setNeedsDisplay();
        return;
    }
    variantToDraw_ = variantForBrightness(brightness_);
    // Compared with the step last painted: with 5 steps, going from 0.5 to 0.6 stays on step 2 and
    // costs no repaint.
    if (variantToDraw_ != previouslyDrawnVariant_)
        setNeedsDisplay();
}

std::shared_ptr<QRVNImageSet> QRVNLEDView::prerenderLEDImagesForColor(const QColor& color) {
    // The returned set is shared and may outlive the LED; its routine then draws nothing.
    QPointer<QRVNLEDView> weak(this);
    return QRVNImageSet::imageSetWithVariants(prerenderResolution_, intrinsicContentSize(),
                                              [weak, color](QPainter& painter, QRectF rect, std::uint64_t i) {
                                                  // The set's own colour: a cache entry never shows another.
                                                  if (weak)
                                                      weak->drawLED(painter, rect, weak->brightnessForVariant(i), color);
                                              });
}

std::shared_ptr<QRVNImageSet> QRVNLEDView::cachedImagesForColor(const QColor& color) const {
    auto it = prerenderedImages_.find(keyOf(color));
    return it == prerenderedImages_.end() ? nullptr : it->second;
}

// Drawing

void QRVNLEDView::drawLEDInRect(QPainter& painter, QRectF rect, double brightness) const {
    drawLED(painter, rect, brightness, color_);
}

// Only the centre of the rectangle is used, so the bulb keeps its own size. Layers go from back to
// front: gutter, rim, glow, bulb.
void QRVNLEDView::drawLED(QPainter& painter, QRectF rect, double brightness, const QColor& color) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    const QRectF bulb(c.x() - bulbWidth_ / 2, c.y() - bulbWidth_ / 2, bulbWidth_, bulbWidth_);
    if (gutterColor_.isValid()) {
        const double grow = gutterWidth_ + (rimColor_.isValid() ? rimWidth_ : 0);
        const QRectF ring = bulb.adjusted(-grow, -grow, grow, grow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gutterColor_);
        painter.drawEllipse(ring);
        if (rimColor_.isValid()) {
            // A pen straddles its path, so insetting by half its width keeps the rim within the
            // ring. With bulb 8, gutter 1 and rim 1.5 the outer diameter stays 13.
            const double half = rimWidth_ / 2;
            painter.setPen(QPen(rimColor_, rimWidth_));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ring.adjusted(half, half, -half, -half));
        }
    }
    const double b = clamp(brightness, 0, 1);
    QPainterPath oval;
    oval.addEllipse(bulb);
    // The blur grows linearly from 2 when dark to maxGlowWidth_ when lit: with a maximum of 6,
    // brightness 0.5 gives 4.
    glow_.draw(painter, oval, QPointF(0, 0), 2 + b * (maxGlowWidth_ - 2), QRVNColor::transparentize(color, 1 - b / 2));
    painter.fillPath(oval, QRVNColor::lighten(color, -1 + 1.1 * b));
    painter.restore();
}

QSizeF QRVNLEDView::intrinsicContentSize() const {
    double ring = bulbWidth_;
    if (gutterColor_.isValid()) {
        ring += 2 * gutterWidth_;
        if (rimColor_.isValid())
            ring += 2 * rimWidth_;
    }
    // With the default widths the glow decides: 8 + 1.6 * 6 = 17.6 against a full ring of 13, and
    // sizeHint rounds that up to 18.
    const double side = std::max(bulbWidth_ + 1.6 * maxGlowWidth_, ring);
    return {side, side};
}

QSize QRVNLEDView::sizeHint() const {
    const QSizeF s = intrinsicContentSize();
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void QRVNLEDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (prerenderResolution_ == 0) {
        drawLEDInRect(painter, QRectF(rect()), brightness_);
        return;
    }
    if (needsRedraw_) {
        // Sets of every colour go, since all share the same measurements. This must precede the
        // lookup below, whose reference would otherwise dangle.
        prerenderedImages_.clear();
        needsRedraw_ = false;
    }
    // A missing colour gets an empty entry that is filled at once. A flash colour thus has its own
    // set, and the former colour's set is reused afterwards.
    auto& images = prerenderedImages_[keyOf(color_)];
    if (!images)
        images = prerenderLEDImagesForColor(color_);
    images->drawVariant(painter, static_cast<double>(variantToDraw_), QRectF(rect()));
    previouslyDrawnVariant_ = variantToDraw_;
}
