#pragma once
// The snapshot pad's XY area: draws the puck at the pushed position, turns drags into positions in
// [0, 1] for its delegate (with Control the puck glides 5 % of the way per step, with Control and
// Shift 1 %), keeps gliding at 60 steps per second while the pointer is held still, and reports at most
// 80 positions per second. It never moves its own puck: positions come back through setXValue and
// setYValue. A move repaints only the old and the new puck boxes. While disabled it draws no puck,
// ignores presses and shows its hint while the pointer is over it. Main thread.
#include "engine/ui/HZXSnapshotPadMessageView.h"
#include "engine/ui/HZXSnapshotPadViewDelegate.h"

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <memory>

class HZXSnapshotPadMessageView;
class HZXTimer;
class HZXTimerDelegate;
class QRVNThrottle;

class HZXSnapshotPadXYPadView : public QWidget {
public:
    explicit HZXSnapshotPadXYPadView(QWidget* parent = nullptr);
    ~HZXSnapshotPadXYPadView() override;

    void setDelegate(HZXSnapshotPadXYPadViewDelegate* delegate) { delegate_ = delegate; }
    HZXSnapshotPadXYPadViewDelegate* delegate() const { return delegate_; }
    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled);
    double xValue() const { return xValue_; }
    double yValue() const { return yValue_; }
    void setXValue(double x);
    void setYValue(double y);
    void setSavingAllowed(bool allowed);

    double smoothingFactor = 0.0;
    double smoothingFactorControl = 0.95;
    double smoothingFactorControlShift = 0.99;
    double currentSmoothingFactor() const { return currentSmoothingFactor_; }

    // One glide step towards `destination` (view coordinates), reported to the delegate.
    void advanceTowardsPoint(QPointF destination);
    // A timer step while dragging (60 per second).
    void timerFired();
    QPointF positionInScreenCoords() const;
    bool isPointNearPosition(QPointF point) const;

    HZXSnapshotPadMessageView* messageView() const { return messageView_.data(); }
    QRVNThrottle& throttle() { return *throttle_; }
    HZXTimer& timer() { return *timer_; }
    QRectF drawRect() const { return drawRect_; }
    bool hoveringOverPad() const { return hoveringOverPad_; }
    bool hoveringOverPuck() const { return hoveringOverPuck_; }
    bool isDragging() const { return dragging_; }
    // What the last paint covered (tests look at how little a move repaints).
    const QRegion& lastPaintedRegion() const { return lastPaintedRegion_; }
    int paintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePosition();
    void updateDestinationForMouseLocation(QPointF location);
    void updateSmoothingFactorForModifiers(Qt::KeyboardModifiers modifiers);
    void sendAdvance();
    void hoverPad();
    void unhoverPad();
    void updateHoveringOverPuck(QPointF location);
    void unhoverPuck();
    void updateMessageVisibility();
    void endDrag();

    HZXSnapshotPadXYPadViewDelegate* delegate_ = nullptr;
    bool disabled_ = false;
    double xValue_ = 0;
    double yValue_ = 0;
    bool hoveringOverPad_ = false;
    bool hoveringOverPuck_ = false;
    bool dragging_ = false;
    QPointF offset_;
    QPointF destination_;
    double currentSmoothingFactor_ = 0;
    QRectF drawRect_;
    QRectF previousDrawRect_;
    QRegion lastPaintedRegion_;
    int paintCount_ = 0;
    QPointer<HZXSnapshotPadMessageView> messageView_;
    std::shared_ptr<QRVNThrottle> throttle_;
    std::shared_ptr<HZXTimer> timer_;
    std::shared_ptr<HZXTimerDelegate> timerDelegate_;
};
