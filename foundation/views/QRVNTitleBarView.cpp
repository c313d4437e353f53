/*
 * Lays out a title bar from a button group and a text field, and moves the window when the bar is
 * dragged. setup() creates the two children, and placeSubviews() positions whichever exist after
 * each creation, title change and resize. A left press first offers the drag to the windowing
 * system; only if that is refused does it record a start point, and the presence of that point
 * tells the move and release handlers that the bar is doing the dragging itself.
 */
#include "foundation/views/QRVNTitleBarView.h"

#include <QMouseEvent>
#include <QWindow>

QRVNTitleBarView::QRVNTitleBarView(QWidget* parent) : QRVNSetupView(parent) {}

void QRVNTitleBarView::setup()
{
    createTrafficLight();
    createTitleLabel();
}

QSize QRVNTitleBarView::sizeHint() const
{
    return QSize(kTitleMargin + kTrafficLightWidth, kHeight);
}

void QRVNTitleBarView::createTrafficLight()
{
    trafficLightView_ = QRVNSetupView::create<QRVNTrafficLightView>(this);
    trafficLightView_->show();
    // The title label does not exist yet at this point in setup(); placeSubviews() skips a missing
    // child.
    placeSubviews();
}

void QRVNTitleBarView::createTitleLabel()
{
    textField_ = new QRVNTitleBarViewTextField(this);
    textField_->show();
    placeSubviews();
}

void QRVNTitleBarView::setTitle(const std::optional<QString>& title)
{
    // None is stored here but ignored by the field, so title() can be empty while the earlier text
    // is still shown.
    title_ = title;
    if (textField_)
        textField_->setStringValue(title);
    placeSubviews();
}

void QRVNTitleBarView::setCloseEnabled(bool enabled)
{
    if (trafficLightView_)
        trafficLightView_->setCloseEnabled(enabled);
}

void QRVNTitleBarView::setMinEnabled(bool enabled)
{
    if (trafficLightView_)
        trafficLightView_->setMinEnabled(enabled);
}

void QRVNTitleBarView::setZoomEnabled(bool enabled)
{
    if (trafficLightView_)
        trafficLightView_->setZoomEnabled(enabled);
}

void QRVNTitleBarView::resizeEvent(QResizeEvent* event)
{
    QRVNSetupView::resizeEvent(event);
    placeSubviews();
}

void QRVNTitleBarView::placeSubviews()
{
    if (trafficLightView_)
        trafficLightView_->setGeometry(0, 0, kTrafficLightWidth, height());
    if (textField_) {
        const QSize wanted = textField_->sizeHint();
        // A bar 500 wide allows 300: a title wanting 340 gets 300 and starts at (500 - 300) / 2 =
        // 100. A bar of 200 or less leaves the title no width.
        const int w = std::min(wanted.width(), std::max(0, width() - kTitleMargin));
        const int h = wanted.height();
        textField_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
}

void QRVNTitleBarView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QRVNSetupView::mousePressEvent(event);
        return;
    }
    event->accept();
    QWidget* target = window();
    // Clears what an earlier drag may have left, so a press that ends in a system move is not also
    // followed by hand.
    dragStartGlobal_.reset();
    lastPressUsedSystemMove_ = false;
    // A bar that is itself the top-level widget has no window around it to drag.
    if (!target || target == this)
        return;
    // The handle is null until the window has a native counterpart, and startSystemMove() returns
    // false where the platform does not support it. Both cases fall through to the manual drag.
    if (QWindow* handle = target->windowHandle(); handle && handle->startSystemMove()) {
        lastPressUsedSystemMove_ = true;
        return;
    }
    // Global coordinates are needed because the bar moves along with the window, which would shift
    // positions local to it.
    dragStartGlobal_ = event->globalPosition();
    windowStart_ = target->pos();
}

void QRVNTitleBarView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStartGlobal_ || !(event->buttons() & Qt::LeftButton)) {
        QRVNSetupView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Measured from the press, not from the previous move, so rounding does not add up. A window
    // at (50, 40) whose pointer has gone 20 right and 10 down lands at (70, 50).
    const QPointF delta = event->globalPosition() - *dragStartGlobal_;
    window()->move(windowStart_ + delta.toPoint());
}

void QRVNTitleBarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && dragStartGlobal_) {
        dragStartGlobal_.reset();
        event->accept();
        return;
    }
    QRVNSetupView::mouseReleaseEvent(event);
}
