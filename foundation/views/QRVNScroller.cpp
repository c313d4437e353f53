/*
 * Draws a scroll bar that is nothing but a rounded knob, and works out paging and dragging from
 * the same geometry. knobRect() turns range, page step and value into a rectangle; painting insets
 * it through drawnKnobRect(), while the mouse handlers use it whole. Two flags steer the look:
 * disappear_ suppresses painting and hovering_ picks the colour. Value changes from a wheel, a
 * drag or a call all pass through sliderChange(), which shows the knob again and restarts the
 * timer that ends in makeDisappear().
 */
#include "foundation/views/QRVNScroller.h"

#include "foundation/utils/QRVNColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The knob never gets shorter than this, in points, however long the content.
constexpr double kMinimumKnobLength = 18.0;

} // namespace

QRVNScroller::QRVNScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // QScrollBar declares itself opaque, which promises to fill its whole rectangle. Only the knob
    // is painted here, so Qt has to repaint the content behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Goes through the setter so that the faded colour is derived as well.
    setScrollerColor(QColor::fromRgbF(1, 1, 1, 0.5));
}

QSize QRVNScroller::sizeHint() const
{
    return orientation() == Qt::Vertical ? QSize(scrollerWidth(), 100) : QSize(100, scrollerWidth());
}

void QRVNScroller::setScrollerColor(const QColor& color)
{
    if (!color.isValid())
        return;
    scrollerColor_ = color;
    scrollerColorFaded_ = QRVNColor::transparentize(color, 0.3);
    update();
}

void QRVNScroller::setScrollerInsets(const QRVNEdgeInsets& insets)
{
    scrollerInsets_ = insets;
}

void QRVNScroller::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
}

double QRVNScroller::trackLength() const
{
    return orientation() == Qt::Vertical ? height() : width();
}

double QRVNScroller::along(const QPointF& point) const
{
    return orientation() == Qt::Vertical ? point.y() : point.x();
}

std::optional<QRectF> QRVNScroller::knobRect() const
{
    // Widened to double before the subtraction, so a very large int range does not overflow.
    const double span = static_cast<double>(maximum()) - minimum();
    const double track = trackLength();
    if (span <= 0 || track <= 0)
        return std::nullopt;
    const double page = std::max(1, pageStep());
    // The knob's share of the track is page / (span + page). With a track of 200, range 0 to 300
    // and page 100 it is 200 * 100 / 400 = 50. The lower bound is the minimum length or the track,
    // whichever is shorter, because std::clamp needs its low bound not to exceed its high one.
    const double length = std::clamp(track * page / (span + page), std::min(kMinimumKnobLength, track), track);
    // The value is spread over the track the knob leaves free, so the maximum puts the knob's end
    // at the track's end even when its length was raised to the minimum. In the example above,
    // value 150 gives (200 - 50) * 150 / 300 = 75.
    const double start = (track - length) * (value() - minimum()) / span;
    if (orientation() == Qt::Vertical)
        return QRectF(0, start, width(), length);
    return QRectF(start, 0, length, height());
}

std::optional<QRectF> QRVNScroller::drawnKnobRect() const
{
    if (disappear_)
        return std::nullopt;
    const std::optional<QRectF> knob = knobRect();
    if (!knob)
        return std::nullopt;
    return scrollerInsets_.inset(*knob);
}

void QRVNScroller::paintEvent(QPaintEvent*)
{
    // No track: only the knob, and nothing at all while the bar is hidden.
    const std::optional<QRectF> knob = drawnKnobRect();
    // Insets larger than the knob leave nothing to fill.
    if (!knob || knob->width() <= 0 || knob->height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(*knob, cornerRadius_, cornerRadius_);
    p.fillPath(path, knobColor());
}

void QRVNScroller::sliderChange(SliderChange change)
{
    QScrollBar::sliderChange(change);
    // Range, step and orientation changes do not count as scrolling and leave the knob hidden if
    // it was.
    if (change != SliderValueChange)
        return;
    disappear_ = false;
    invalidateTimer();
    disappearAfter(kDisappearDelay);
    update();
}

void QRVNScroller::fadeIn()
{
    disappear_ = false;
    hovering_ = true;
    invalidateTimer();
    update();
}

void QRVNScroller::fadeOut()
{
    // disappear_ is left alone: a visible knob turns faded until the timer fires, a hidden one
    // stays hidden.
    hovering_ = false;
    update();
    invalidateTimer();
    disappearAfter(kDisappearDelay);
}

void QRVNScroller::invalidateTimer()
{
    timer_.stop();
}

void QRVNScroller::disappearAfter(double seconds)
{
    timer_.start(seconds, [this] { makeDisappear(); });
}

void QRVNScroller::makeDisappear()
{
    disappear_ = true;
    update();
}

void QRVNScroller::enterEvent(QEnterEvent* event)
{
    QScrollBar::enterEvent(event);
    fadeIn();
}

void QRVNScroller::leaveEvent(QEvent* event)
{
    QScrollBar::leaveEvent(event);
    fadeOut();
}

void QRVNScroller::hideEvent(QHideEvent* event)
{
    // Hiding ends the hover too, so the bar does not come back in its full colour.
    QScrollBar::hideEvent(event);
    fadeOut();
}

void QRVNScroller::mousePressEvent(QMouseEvent* event)
{
    // Tests against the whole knob, not the drawn one, so a knob that has disappeared can still be
    // grabbed. An ignored press goes on to the parent widget.
    const std::optional<QRectF> knob = knobRect();
    if (event->button() != Qt::LeftButton || !knob) {
        event->ignore();
        return;
    }
    event->accept();
    const double at = along(event->position());
    const double knobStart = orientation() == Qt::Vertical ? knob->top() : knob->left();
    const double knobEnd = orientation() == Qt::Vertical ? knob->bottom() : knob->right();
    if (at < knobStart) {
        triggerAction(SliderPageStepSub);
    } else if (at > knobEnd) {
        triggerAction(SliderPageStepAdd);
    } else {
        // Keeping the grip distance stops the knob from jumping its start to the pointer on the
        // first move.
        dragGrip_ = at - knobStart;
        setSliderDown(true);
    }
}

void QRVNScroller::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<QRectF> knob = knobRect();
    // The grip is set only by a press on the knob, so moves after a paging press are not drags.
    if (!dragGrip_ || !knob) {
        event->ignore();
        return;
    }
    event->accept();
    const double length = orientation() == Qt::Vertical ? knob->height() : knob->width();
    const double free = trackLength() - length;
    // A knob as long as the track has nowhere to go, and the division below would be by zero.
    if (free <= 0)
        return;
    // The inverse of knobRect(): with a track of 200, a knob of 50 and a grip of 10, a pointer at
    // 85 gives (85 - 10) / 150 = 0.5, which is value 150 in a range of 0 to 300. Clamping holds
    // the knob at the ends when the pointer leaves the track.
    const double fraction = std::clamp((along(event->position()) - *dragGrip_) / free, 0.0, 1.0);
    setSliderPosition(minimum() + static_cast<int>(std::lround(fraction * (maximum() - minimum()))));
}

void QRVNScroller::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragGrip_) {
        event->ignore();
        return;
    }
    event->accept();
    dragGrip_.reset();
    setSliderDown(false);
}
