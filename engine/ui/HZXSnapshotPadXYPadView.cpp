/*
 * Turns a mouse drag into a smoothed run of positions and paints the puck where the stored values
 * put it. Press, moves and a timer all lead through sendAdvance() and the throttle to
 * advanceTowardsPoint(), which goes part of the way to the target and reports the result. The view
 * does not store that result: the delegate must set it back through setXValue() and setYValue(),
 * or the next step starts from the same place. Hover flags separately choose the cursor, the
 * puck's colour and whether the message shows.
 */
#include "engine/ui/HZXSnapshotPadXYPadView.h"

#include "engine/render/renderer/HZXTimerCocoa.h"
#include "engine/render/renderer/HZXTimerDelegate.h"
#include "engine/ui/HZXSnapshotPadMessageView.h"
#include "foundation/extensions/QRVNEventExtensions.h"
#include "foundation/utils/QRVNThrottle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The puck's outer ring has radius 6 and a 1.5-point pen, so it reaches 6.75 from the centre and
// fits this box's 7.
constexpr double kCursorSize = 14.0;
constexpr double kNearDistance = 20.0;

// Passes timer ticks on to the pad. The QPointer turns null when the pad is destroyed, so a later
// tick does nothing.
class PadTimerDelegate : public HZXTimerDelegate {
public:
    explicit PadTimerDelegate(HZXSnapshotPadXYPadView* pad) : pad_(pad) {}
    void timerFiredAt(double, double) override {
        if (pad_) pad_->timerFired();
    }

private:
    QPointer<HZXSnapshotPadXYPadView> pad_;
};

}  // namespace

HZXSnapshotPadXYPadView::HZXSnapshotPadXYPadView(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is down and hovering over the puck would
    // go unnoticed.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent() must fill the whole area it is asked to
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    throttle_ = QRVNThrottle::throttleWithTarget(this);
    throttle_->setFrequency(80);
    timer_ = HZXTimer::timer<HZXTimerCocoa>();
    timer_->setFrequency(60);
    timerDelegate_ = std::make_shared<PadTimerDelegate>(this);
    timer_->setDelegate(timerDelegate_);
    currentSmoothingFactor_ = smoothingFactor;
    drawRect_ = QRectF(rect());
    messageView_ = new HZXSnapshotPadMessageView(this);
    messageView_->hide();
}

HZXSnapshotPadXYPadView::~HZXSnapshotPadXYPadView() { timer_->stop(); }

void HZXSnapshotPadXYPadView::setDisabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    // Ending the drag here gives the delegate its complete call even when the pad is disabled
    // halfway through.
    if (disabled_ && dragging_) endDrag();
    updateMessageVisibility();
    update();
}

void HZXSnapshotPadXYPadView::setXValue(double x) {
    if (x == xValue_) return;  // a NaN never equals, so it always counts as a change
    xValue_ = x;
    updatePosition();
}

void HZXSnapshotPadXYPadView::setYValue(double y) {
    if (y == yValue_) return;
    yValue_ = y;
    updatePosition();
}

void HZXSnapshotPadXYPadView::setSavingAllowed(bool allowed) {
    if (messageView_) messageView_->setSavingAllowed(allowed);
}

QPointF HZXSnapshotPadXYPadView::positionInScreenCoords() const {
    if (!delegate_) return {0, 0};
    return {xValue_ * width(), yValue_ * height()};
}

bool HZXSnapshotPadXYPadView::isPointNearPosition(QPointF point) const {
    const QPointF d = point - positionInScreenCoords();
    return std::hypot(d.x(), d.y()) <= kNearDistance;
}

void HZXSnapshotPadXYPadView::updatePosition() {
    const QPointF p = positionInScreenCoords();
    drawRect_ = QRectF(p.x() - kCursorSize / 2, p.y() - kCursorSize / 2, kCursorSize, kCursorSize);
    // The old box is the one last painted, not last set, so several moves between two paints still
    // erase the puck that is on screen.
    update(previousDrawRect_.toAlignedRect());
    update(drawRect_.toAlignedRect());
}

void HZXSnapshotPadXYPadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (messageView_) messageView_->setGeometry(rect());
    update();
    updatePosition();
}

void HZXSnapshotPadXYPadView::paintEvent(QPaintEvent* event) {
    lastPaintedRegion_ = event->region();
    ++paintCount_;
    QPainter painter(this);
    const double grey = disabled_ ? 0.12 : 0.07;
    painter.fillRect(event->rect(), QColor::fromRgbF(float(grey), float(grey), float(grey), 1.0f));
    if (!delegate_ || disabled_) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = hoveringOverPuck_ ? QColor(Qt::white) : QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    const QPointF centre = drawRect_.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, 3.5, 3.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(centre, 6.0, 6.0);
    previousDrawRect_ = drawRect_;
}

void HZXSnapshotPadXYPadView::updateDestinationForMouseLocation(QPointF location) { destination_ = location + offset_; }

void HZXSnapshotPadXYPadView::updateSmoothingFactorForModifiers(Qt::KeyboardModifiers modifiers) {
    // The glide's key is the one that makes knob drags fine: Control in this program's key map (Meta or Alt),
    // not Qt's Ctrl, which is Command.
    if (QRVNEventExtensions::isControlPressed(modifiers)) {
        currentSmoothingFactor_ = QRVNEventExtensions::isShiftPressed(modifiers) ? smoothingFactorControlShift : smoothingFactorControl;
    } else {
        currentSmoothingFactor_ = smoothingFactor;
    }
}

void HZXSnapshotPadXYPadView::sendAdvance() {
    const QPointF destination = destination_;
    // The target is copied into the action, so a step that runs later still aims at the point
    // current when it was sent.
    throttle_->send<HZXSnapshotPadXYPadView>([destination](HZXSnapshotPadXYPadView& pad) { pad.advanceTowardsPoint(destination); });
}

void HZXSnapshotPadXYPadView::advanceTowardsPoint(QPointF destination) {
    if (!delegate_) return;
    QPointF d = destination;
    if (currentSmoothingFactor_ > 0) {
        const QPointF p = positionInScreenCoords();
        // The factor is the share of the distance left over: at 0.9, a puck at 100 with its target
        // at 200 moves to 110, then to 119. At 0 it jumps straight there.
        d = p + (d - p) * (1.0 - currentSmoothingFactor_);
    }
    const double w = width(), h = height();
    // Clamping before the division keeps the report within 0..1 when the pointer is dragged
    // outside; an empty width or height reports 0.
    d.setX(std::clamp(d.x(), 0.0, w));
    d.setY(std::clamp(d.y(), 0.0, h));
    delegate_->padPositionUpdatedFromView(w > 0 ? d.x() / w : 0.0, h > 0 ? d.y() / h : 0.0);
}

void HZXSnapshotPadXYPadView::timerFired() {
    // The ticks continue the glide while the mouse is held still and sends no moves.
    if (dragging_) sendAdvance();
}

void HZXSnapshotPadXYPadView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (disabled_ || event->button() != Qt::LeftButton || dragging_) return;
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    const QPointF p = event->position();
    // This must come before sendAdvance(), as the delegate expects the started call ahead of the
    // first position.
    if (delegate_) delegate_->padPositionUpdatesFromViewStarted();
    // A press near the puck keeps its distance from the centre: with the puck at 100 and a press
    // at 94 the offset is 6, the target is 100 and nothing jumps. Further away the offset is 0 and
    // the puck glides to the pointer.
    offset_ = isPointNearPosition(p) ? positionInScreenCoords() - p : QPointF(0, 0);
    updateDestinationForMouseLocation(p);
    updateSmoothingFactorForModifiers(event->modifiers());
    sendAdvance();
    timer_->start();
}

void HZXSnapshotPadXYPadView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (dragging_) {
        updateDestinationForMouseLocation(p);
        // Read on each move, so the glide can change during a drag; a key pressed while the mouse
        // rests counts from the next move.
        updateSmoothingFactorForModifiers(event->modifiers());
        sendAdvance();
        return;
    }
    hoverPad();
    updateHoveringOverPuck(p);
}

void HZXSnapshotPadXYPadView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (dragging_ && event->button() == Qt::LeftButton) endDrag();
}

void HZXSnapshotPadXYPadView::endDrag() {
    // Cleared before the delegate is called, so a setDisabled(true) from there does not end the
    // drag a second time.
    dragging_ = false;
    timer_->stop();
    if (hoveringOverPuck_) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
    if (delegate_) delegate_->padPositionUpdatesFromViewComplete();
}

void HZXSnapshotPadXYPadView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hoverPad();
}

void HZXSnapshotPadXYPadView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    unhoverPad();
    unhoverPuck();
}

void HZXSnapshotPadXYPadView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    unhoverPad();
    unhoverPuck();
}

void HZXSnapshotPadXYPadView::hoverPad() {
    if (hoveringOverPad_) return;
    hoveringOverPad_ = true;
    if (disabled_) {
        updateMessageVisibility();
        update();
    }
}

void HZXSnapshotPadXYPadView::unhoverPad() {
    if (!hoveringOverPad_) return;
    hoveringOverPad_ = false;
    if (disabled_) {
        updateMessageVisibility();
        update();
    }
}

void HZXSnapshotPadXYPadView::updateHoveringOverPuck(QPointF location) {
    // No puck is drawn while disabled, so there is none to hover over.
    if (disabled_) return;
    const bool near = isPointNearPosition(location);
    if (near == hoveringOverPuck_) return;
    hoveringOverPuck_ = near;
    update(drawRect_.toAlignedRect());
    if (near) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void HZXSnapshotPadXYPadView::unhoverPuck() {
    if (!hoveringOverPuck_) return;
    hoveringOverPuck_ = false;
    update(drawRect_.toAlignedRect());
    // During a drag the closed hand stays although the pointer has left; endDrag() then picks the
    // cursor.
    if (!dragging_) unsetCursor();
}

void HZXSnapshotPadXYPadView::updateMessageVisibility() {
    // Hover changes on an enabled pad skip this call, since the message is hidden then anyway;
    // setDisabled() catches up.
    if (messageView_) messageView_->setVisible(hoveringOverPad_ && disabled_);
}
