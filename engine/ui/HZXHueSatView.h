#pragma once
// The hue/saturation field inside a colour picker popup: a colour field (hue grows to the right, saturation
// upwards, full brightness) with a bubble at the current colour, drawn a second time across the edge the
// hue wraps over. Drags in it go to the delegate through the view's mouse loop; a key press during a drag
// beeps. The field image is drawn once, in software, when the view is made. Main thread.

#include "engine/ui/HZXHueSatViewDelegate.h"
#include "foundation/views/QRVNMouseLoopDelegate.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

class QRVNMouseLoop;

class HZXHueSatView : public QWidget, public QRVNMouseLoopDelegate {
public:
    // The side of the square field image, in pixels.
    static constexpr int kImageSize = 200;
    // The bubble's diameter.
    static constexpr double kBubbleSize = 14;

    explicit HZXHueSatView(QWidget* parent = nullptr);
    ~HZXHueSatView() override;

    // The field image: the colour at (x, y), y measured upwards, has hue x / width and saturation
    // y / height at value 1. Made once per process and shared.
    static const QImage& fieldImage();

    void setCurrentHue(double hue, double saturation);
    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    const QColor& currentColor() const { return currentColor_; }
    const QImage& backgroundImage() const { return backgroundImage_; }
    const QColor& bubbleStrokeColor() const { return bubbleStrokeColor_; }

    void setDelegate(HZXHueSatViewDelegate* delegate) { delegate_ = delegate; }
    HZXHueSatViewDelegate* delegate() const { return delegate_; }

    // Centres of the bubbles the next paint draws, in widget coordinates (y down).
    std::vector<QPointF> bubbleCentres() const;
    int beeps() const { return beeps_; }

    // Mouse loop.
    QWidget* mouseLoopView() override { return this; }
    void mouseLoopDidBegin(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveKeyDownEvent(QKeyEvent* event, QPointF location) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointF upwards(QPointF location) const { return {location.x(), height() - location.y()}; }

    double hue_ = 0;
    double saturation_ = 0;
    QColor currentColor_;
    QColor bubbleStrokeColor_;
    QImage backgroundImage_;
    HZXHueSatViewDelegate* delegate_ = nullptr;
    QRVNMouseLoop* mouseLoop_ = nullptr;
    int beeps_ = 0;
};

// Fills the circle inscribed in the 14-by-14 square centred on (x, y) and strokes it at width 1.
void HZXHueSatViewDrawBubble(class QPainter& painter, const QColor& fill, const QColor& stroke, double x, double y);
