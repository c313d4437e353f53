/*
 * Keeps a row of three window buttons and repaints them together when the hover state or the
 * window's state changes. setup() sets the defaults, builds the buttons and starts watching the
 * window; a changed enabled flag rebuilds the whole row, while spacing and padding only move it.
 * The view is an event filter on its top-level window, and watchWindow() moves that filter
 * whenever the view finds itself in another window.
 */
#include "foundation/views/QRVNTrafficLightView.h"

#include <QEvent>
#include <QWindowStateChangeEvent>

#include <cmath>

QRVNTrafficLightView::QRVNTrafficLightView(QWidget* parent) : QRVNSetupView(parent) {}

void QRVNTrafficLightView::setup()
{
    // These values come before createButtons(), which reads the enabled flags and, through
    // placeButtons(), the spacing and padding.
    hovering_ = false;
    buttonSpacing_ = 6.0;
    buttonLeftPadding_ = 7.0;
    closeEnabled_ = minEnabled_ = zoomEnabled_ = true;
    setAttribute(Qt::WA_Hover);
    createButtons();
    watchWindow();
}

QSize QRVNTrafficLightView::sizeHint() const
{
    return QSize(70, QRVNWindowButton::kSide);
}

void QRVNTrafficLightView::setButtonSpacing(double spacing)
{
    if (spacing == buttonSpacing_)
        return;
    buttonSpacing_ = spacing;
    placeButtons();
}

void QRVNTrafficLightView::setButtonLeftPadding(double padding)
{
    if (padding == buttonLeftPadding_)
        return;
    buttonLeftPadding_ = padding;
    placeButtons();
}

void QRVNTrafficLightView::setCloseEnabled(bool enabled)
{
    if (enabled == closeEnabled_)
        return;
    closeEnabled_ = enabled;
    // All three buttons are deleted and made anew, not just this one, so button pointers obtained
    // earlier are no longer valid.
    createButtons();
}

void QRVNTrafficLightView::setMinEnabled(bool enabled)
{
    if (enabled == minEnabled_)
        return;
    minEnabled_ = enabled;
    createButtons();
}

void QRVNTrafficLightView::setZoomEnabled(bool enabled)
{
    if (enabled == zoomEnabled_)
        return;
    zoomEnabled_ = enabled;
    createButtons();
}

void QRVNTrafficLightView::createButtons()
{
    createButton(closeButton_, QRVNWindowButton::Kind::Close, closeEnabled_);
    createButton(minButton_, QRVNWindowButton::Kind::Minimize, minEnabled_);
    createButton(zoomButton_, QRVNWindowButton::Kind::Zoom, zoomEnabled_);
    placeButtons();
}

QRVNWindowButton* QRVNTrafficLightView::createButton(QPointer<QRVNWindowButton>& slot, QRVNWindowButton::Kind kind, bool enabled)
{
    // The slot is null on the first run, and deleting null does nothing. Later runs must remove
    // the old button, which would otherwise stay on as a visible child.
    delete slot.data();
    auto* button = new QRVNWindowButton(kind, this);
    button->setEnabled(enabled);
    // Each button asks the group, not itself, about the mouse. Capturing this is sound because the
    // button is a child and is destroyed with the view.
    button->setMouseInGroup([this] { return mouseInGroup(); });
    // A child added to a parent that is already visible stays hidden until shown.
    button->show();
    slot = button;
    return button;
}

void QRVNTrafficLightView::placeButtons()
{
    const int y = (height() - QRVNWindowButton::kSide) / 2;
    double left = buttonLeftPadding_;
    for (QRVNWindowButton* button : {closeButton_.data(), minButton_.data(), zoomButton_.data()}) {
        // A missing button takes no space: the next one moves up into its place.
        if (!button)
            continue;
        // left stays fractional and is rounded only for the move, so a fractional spacing does not
        // build up an error. By default the first button is at 7 and the second at 7 + kSide + 6.
        button->move(static_cast<int>(std::lround(left)), y);
        left += QRVNWindowButton::kSide + buttonSpacing_;
    }
}

void QRVNTrafficLightView::resizeEvent(QResizeEvent* event)
{
    QRVNSetupView::resizeEvent(event);
    placeButtons();
}

void QRVNTrafficLightView::updateButtons()
{
    for (QRVNWindowButton* button : {closeButton_.data(), minButton_.data(), zoomButton_.data()})
        if (button)
            button->update();
}

void QRVNTrafficLightView::setHovering(bool hovering)
{
    hovering_ = hovering;
    updateButtons();
}

void QRVNTrafficLightView::enterEvent(QEnterEvent* event)
{
    QRVNSetupView::enterEvent(event);
    setHovering(true);
}

void QRVNTrafficLightView::leaveEvent(QEvent* event)
{
    QRVNSetupView::leaveEvent(event);
    setHovering(false);
}

void QRVNTrafficLightView::hideEvent(QHideEvent* event)
{
    // The view can be hidden with the pointer still over it; clearing the hover keeps it from
    // showing again as hovered.
    QRVNSetupView::hideEvent(event);
    setHovering(false);
}

void QRVNTrafficLightView::showEvent(QShowEvent* event)
{
    QRVNSetupView::showEvent(event);
    // ParentChange reaches only the widget that was reparented. If an ancestor was moved to
    // another window, this is where the view notices.
    watchWindow();
}

bool QRVNTrafficLightView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QRVNSetupView::event(event);
}

void QRVNTrafficLightView::watchWindow()
{
    QWidget* current = window();
    // Without a parent, window() returns the view itself, and there is no outer window to watch.
    if (current == this)
        current = nullptr;
    if (current == watchedWindow_.data())
        return;
    // The old filter has to go, or the former window would keep sending its events here. The
    // pointer is null if that window has been destroyed.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = current;
    if (current)
        current->installEventFilter(this);
}

bool QRVNTrafficLightView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_.data()) {
        if (event->type() == QEvent::ActivationChange) {
            updateButtons();
        } else if (event->type() == QEvent::WindowStateChange) {
            // Minimising takes the window away from under the pointer, so the hover is dropped
            // here instead of waiting for a leave event. Setting the field directly is enough,
            // since the repaint follows below.
            if (watchedWindow_->isMinimized())
                hovering_ = false;
            updateButtons();
        }
    }
    // The window's events are only observed: the base filter does not consume them, so the window
    // still handles them.
    return QRVNSetupView::eventFilter(watched, event);
}
