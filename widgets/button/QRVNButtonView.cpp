/*
 * Feeds a widget's mouse, enter/leave, hide and window events into a state machine, which answers
 * through the host callbacks for redraw, click and resign. Qt's handlers first filter for the left
 * button and then call the virtual mouseDown, mouseDragged and mouseUp, so a subclass can replace
 * a step and keep the filter. While a press lasts, the view also sits as an event filter on the
 * application to hold shortcuts back.
 */
#include "widgets/button/QRVNButtonView.h"

#include "foundation/extensions/QRVNViewExtensions.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

QRVNButtonView::QRVNButtonView(QWidget* parent) : QRVNSetupView(parent) {}

// A view destroyed in mid-press is still in the application's filter list; it leaves while its
// members are alive.
QRVNButtonView::~QRVNButtonView() { watchShortcuts(false); }

void QRVNButtonView::setDisabled(bool disabled) {
    machine_.setDisabled(disabled);
    updateAndDisplay();
}

bool QRVNButtonView::isPointInItem(QPointF p) const { return p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height(); }

// A null event reads as (0, 0), which isPointInItem counts as inside unless the widget is empty.
QPointF QRVNButtonView::mouseLocationFromEvent(const QMouseEvent* event) const { return event ? event->position() : QPointF(); }

bool QRVNButtonView::performKeyEquivalent(const QEvent* event) {
    if (!isDragging())
        return false;
    if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::Shortcut))
        QApplication::beep();
    return true;
}

void QRVNButtonView::mouseDown(QMouseEvent*) {
    machine_.mouseDown();
    // Asked after the machine has decided, so a press it did not take installs no filter.
    watchShortcuts(isDragging());
}

void QRVNButtonView::mouseDragged(QMouseEvent* event) { machine_.mouseDragged(isPointInItem(mouseLocationFromEvent(event))); }

void QRVNButtonView::mouseUp(QMouseEvent* event) {
    // buttonDidClick has no event parameter, so the release is parked here for the length of the
    // call; a click at another time passes null.
    pendingRelease_ = event;
    machine_.mouseUp(isPointInItem(mouseLocationFromEvent(event)));
    pendingRelease_ = nullptr;
}

void QRVNButtonView::mouseEntered(QEvent*) { machine_.mouseEntered(); }
void QRVNButtonView::mouseExited(QEvent*) { machine_.mouseExited(); }

void QRVNButtonView::handleClick(QMouseEvent*) {}

void QRVNButtonView::updateAndDisplay() { update(); }

void QRVNButtonView::buttonDidResign() {
    watchShortcuts(isDragging());
    if (hasFocus())
        clearFocus();
}

void QRVNButtonView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QRVNSetupView::mousePressEvent(event);
        return;
    }
    event->accept();
    // Only compared in changeEvent, to tell a move to another window from reparenting within the
    // same one.
    windowAtPress_ = window();
    mouseDown(event);
}

void QRVNButtonView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QRVNSetupView::mouseMoveEvent(event);
        return;
    }
    mouseDragged(event);
}

void QRVNButtonView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QRVNSetupView::mouseReleaseEvent(event);
        return;
    }
    mouseUp(event);
}

void QRVNButtonView::enterEvent(QEnterEvent* event) {
    if (QRVNViewExtensions::isInActiveWindow(this))
        mouseEntered(event);
}
void QRVNButtonView::leaveEvent(QEvent* event) { mouseExited(event); }

bool QRVNButtonView::event(QEvent* event) {
    // The window no longer active: its hover look goes (a press under way keeps its state).
    if (event->type() == QEvent::WindowDeactivate && !isDragging())
        mouseExited(event);
    return QRVNSetupView::event(event);
}

void QRVNButtonView::hideEvent(QHideEvent* event) {
    QRVNSetupView::hideEvent(event);
    resetDragging();
}

void QRVNButtonView::changeEvent(QEvent* event) {
    QRVNSetupView::changeEvent(event);
    // Taken out of its window during a press: the press is over.
    if (event->type() == QEvent::ParentChange && isDragging() && window() != windowAtPress_)
        resetDragging();

}

void QRVNButtonView::watchShortcuts(bool on) {
    // The flag keeps installing and removing paired, so repeated calls with the same value do
    // nothing.
    if (on == watchingShortcuts_ || !QCoreApplication::instance())
        return;
    watchingShortcuts_ = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool QRVNButtonView::eventFilter(QObject* watched, QEvent* event) {
    // Answering true from a filter on the application object stops the shortcut before its
    // receiver sees it.
    if (event->type() == QEvent::Shortcut && isDragging())
        return performKeyEquivalent(event);
    return QRVNSetupView::eventFilter(watched, event);
}
