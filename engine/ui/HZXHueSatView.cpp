/*
 * Shows a hue and saturation field with a bubble on it, and reports drags without acting on them.
 * A left press starts the mouse loop, whose callbacks pass each location, flipped to y upwards, to
 * the delegate. The bubble moves only when setCurrentHue is called, which stores the values and
 * schedules a repaint. The field image is shared by all views and merely stretched to the widget's
 * size.
 */
#include "engine/ui/HZXHueSatView.h"

#include "foundation/views/QRVNMouseLoop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
QImage renderField() {
    const int n = HZXHueSatView::kImageSize;
    QImage image(n, n, QImage::Format_RGB32);
    for (int row = 0; row < n; ++row) {
        // Rows run downwards; the field's y runs upwards.
        const double saturation = double(n - 1 - row) / n;
        // RGB32 stores one QRgb per pixel, which is what lets the row be written directly.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < n; ++x) {
            line[x] = QColor::fromHsvF(float(double(x) / n), float(saturation), 1.0f).rgb();
        }
    }
    return image;
}
}  // namespace

HZXHueSatView::HZXHueSatView(QWidget* parent)
    : QWidget(parent), bubbleStrokeColor_(QColor::fromRgbF(0, 0, 0, 0.6f)), backgroundImage_(fieldImage()) {
    mouseLoop_ = QRVNMouseLoop::mouseLoopWithDelegate(this);
    // Parenting leaves deletion of the loop to the view.
    mouseLoop_->setParent(this);
    setCurrentHue(0, 0);
}

HZXHueSatView::~HZXHueSatView() = default;

const QImage& HZXHueSatView::fieldImage() {
    static const QImage image = renderField();
    return image;
}

void HZXHueSatView::setCurrentHue(double hue, double saturation) {
    hue_ = hue;
    saturation_ = saturation;
    // Both values belong in 0 to 1; outside that range Qt returns an invalid colour.
    currentColor_ = QColor::fromHsvF(float(hue), float(saturation), 1.0f, 1.0f);
    update();
}

std::vector<QPointF> HZXHueSatView::bubbleCentres() const {
    const double w = width();
    const double x = hue_ * w;
    const double y = saturation_ * height();
    std::vector<QPointF> centres{{x, y}};
    // Tests the full diameter rather than the radius, so the second bubble is added a little
    // before it shows. In a 200-wide view hue 0.98 puts the bubble at 196 and its twin at -4,
    // which reaches 3 points into the left edge.
    if (x + kBubbleSize > w) {
        centres.emplace_back(x - w, y);
    } else if (x - kBubbleSize < 0) {
        centres.emplace_back(x + w, y);
    }
    for (QPointF& c : centres) {
        // Positions were computed with y upwards; painting needs y downwards.
        c.setY(height() - c.y());
    }
    return centres;
}

void HZXHueSatView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), backgroundImage_, QRectF(backgroundImage_.rect()));
    painter.setRenderHint(QPainter::Antialiasing);
    for (QPointF c : bubbleCentres()) {
        HZXHueSatViewDrawBubble(painter, currentColor_, bubbleStrokeColor_, c.x(), c.y());
    }
}

void HZXHueSatView::mousePressEvent(QMouseEvent* event) {
    // A press during a running loop goes to the base class, so a second loop is not started.
    if (event->button() != Qt::LeftButton || mouseLoop_->mouseLoopEngaged()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseLoop_->beginMouseLoop(event);
}

void HZXHueSatView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void HZXHueSatView::mouseLoopDidBegin(QMouseEvent* event, QPointF location) {
    // The delegate is a plain pointer, so it must be cleared before the object it points to goes
    // away.
    if (delegate_) delegate_->handlePopupDragStart(*this, event, upwards(location));
}

void HZXHueSatView::mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) {
    if (delegate_) delegate_->handlePopupDragUpdate(*this, event, upwards(location));
}

void HZXHueSatView::mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) {
    if (delegate_) delegate_->handlePopupDragEnd(*this, event, upwards(location));
}

void HZXHueSatView::mouseLoopDidReceiveKeyDownEvent(QKeyEvent*, QPointF) {
    ++beeps_;
    QApplication::beep();
}

void HZXHueSatViewDrawBubble(QPainter& painter, const QColor& fill, const QColor& stroke, double x, double y) {
    const double r = HZXHueSatView::kBubbleSize / 2;
    const QRectF circle(x - r, y - r, 2 * r, 2 * r);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(fill);
    // Half a point of inset keeps the 1-wide stroke within the 14-point square.
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}
