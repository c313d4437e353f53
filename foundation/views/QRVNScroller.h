#pragma once
// A thin scroll bar drawn over a scroll view's content: no track and no arrows, only a rounded bar
// (the knob) inset from the scroller's bounds. It is hidden after creation; a scroll shows it in the faded
// colour and hides it 1.5 s after the last scroll, the pointer over it shows it in full colour for as long
// as it stays, and leaving shows the faded bar and hides it 1.5 s later. The fade timer reads a QRVNClock
// (setClock: tests move time by hand). Dragging the bar scrolls; a press beside it pages. GUI thread.

#include "foundation/utils/QRVNClock.h"
#include "foundation/utils/QRVNEdgeInsets.h"
#include "foundation/utils/QRVNOneShotTimer.h"

#include <QColor>
#include <QScrollBar>

#include <memory>
#include <optional>

class QRVNScroller : public QScrollBar {
public:
    // Seconds from the last scroll or exit to the bar's disappearance.
    static constexpr double kDisappearDelay = 1.5;

    explicit QRVNScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // 15 points, whatever the size or style.
    static int scrollerWidth() { return 15; }

    bool hovering() const { return hovering_; }       // false unless the pointer is over the bar
    bool disappear() const { return disappear_; }     // true while nothing is drawn; true after creation
    QColor scrollerColor() const { return scrollerColor_; }   // white at alpha 0.5 unless set
    QColor scrollerColorFaded() const { return scrollerColorFaded_; }   // scrollerColor less 0.3 alpha
    // An invalid colour (none) is ignored; otherwise stores it and its faded form.
    void setScrollerColor(const QColor& color);
    QRVNEdgeInsets scrollerInsets() const { return scrollerInsets_; }   // 1, 4, 1, 3 unless set
    void setScrollerInsets(const QRVNEdgeInsets& insets);
    double cornerRadius() const { return cornerRadius_; }   // 4 unless set
    void setCornerRadius(double radius);

    // The fade timer and the clock it reads (a host clock unless set).
    QRVNOneShotTimer& timer() { return timer_; }
    void setClock(std::shared_ptr<QRVNClock> clock) { timer_.setClock(std::move(clock)); }

    // The knob before the insets: along the bar, in proportion to the visible share of the content, at the
    // position of the value; across, the whole bar. None when there is nothing to scroll.
    std::optional<QRectF> knobRect() const;
    // The rectangle the knob is filled in (knobRect less the insets), none when nothing is drawn.
    std::optional<QRectF> drawnKnobRect() const;
    // The colour the knob is filled with now.
    QColor knobColor() const { return hovering_ ? scrollerColor_ : scrollerColorFaded_; }

    void fadeIn();
    void fadeOut();
    void invalidateTimer();
    void disappearAfter(double seconds);
    void makeDisappear();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double along(const QPointF& point) const;
    double trackLength() const;

    bool hovering_ = false;
    bool disappear_ = true;
    QColor scrollerColor_;
    QColor scrollerColorFaded_;
    QRVNEdgeInsets scrollerInsets_{1, 4, 1, 3};
    double cornerRadius_ = 4.0;
    QRVNOneShotTimer timer_;
    // A drag of the knob: the pointer's distance from the knob's start, along the bar.
    std::optional<double> dragGrip_;
};
