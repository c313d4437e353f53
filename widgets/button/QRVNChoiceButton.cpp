/*
 * Shows one child at a time and tracks presses on its behalf. A left press starts the mouse loop,
 * whose callbacks give the visible child its active, normal or hover look, and a release inside
 * advances the selection. wasInside_ carries the pointer's last side from one callback to the
 * next. The hooks showOnlyChild and delegateSelectedIndex turn an index into visibility and into a
 * report to the delegate.
 */
#include "widgets/button/QRVNChoiceButton.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

QRVNChoiceButton::QRVNChoiceButton(QWidget* parent) : QRVNButtonContainer(QRVNButtonSelection::Kind::Choice, parent) {}

QRVNChoiceButton::~QRVNChoiceButton() = default;

void QRVNChoiceButton::setup() {
    QRVNButtonContainer::setup();
    delegate_ = nullptr;
    // mousePressEvent uses the loop without a check, so setup must have run before the first
    // press.
    mouseLoop_.reset(QRVNMouseLoop::mouseLoopWithDelegate(this));
}

void QRVNChoiceButton::addButton(QRVNButtonSimple* button, qsizetype index) {
    if (!button || children().contains(button))
        return;
    // The choice button takes every press itself; its children only show.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    QRVNButtonContainer::addButton(button, index);
}

QRVNButtonSimple* QRVNChoiceButton::visibleChild() const {
    const auto& kids = children();
    const std::uint64_t at = selectedIndex();
    // Compared unsigned, so an index at or past the count, however large, gives null; without
    // children 0 < 0 already fails.
    return at < static_cast<std::uint64_t>(kids.size()) ? kids[static_cast<qsizetype>(at)] : nullptr;
}

bool QRVNChoiceButton::inside(QPointF p) const { return p.x() >= 0 && p.y() >= 0 && p.x() < width() && p.y() < height(); }

void QRVNChoiceButton::handleClick(QMouseEvent*) {
    if (disabled())
        return;
    selection_.advance();
}

int QRVNChoiceButton::implementedMouseLoopOperations() const {
    // These bits match the four callbacks overridden here; keep the two in step.
    return BeginOperation | DragOperation | UpOperation | KeyDownOperation;
}

void QRVNChoiceButton::mouseLoopDidBegin(QMouseEvent*, QPointF) {
    if (disabled())
        return;
    if (QRVNButtonSimple* child = visibleChild())
        child->becomeActive();
    wasInside_ = true;
}

void QRVNChoiceButton::mouseLoopDidReceiveDragEvent(QMouseEvent*, QPointF location) {
    if (disabled())
        return;
    const bool now = inside(location);
    // Only crossing the edge restyles: going out makes the child normal, coming back makes it
    // active, and moves on the same side stop here.
    if (now == wasInside_)
        return;
    const bool before = wasInside_;
    wasInside_ = now;
    if (QRVNButtonSimple* child = visibleChild()) {
        if (before)
            child->becomeNormal();
        else
            child->becomeActive();
    }
}

void QRVNChoiceButton::mouseLoopDidReceiveKeyDownEvent(QKeyEvent*, QPointF) { QApplication::beep(); }

void QRVNChoiceButton::mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) {
    if (disabled())
        return;
    QRVNButtonSimple* child = visibleChild();
    // The release is judged by its own location, not by wasInside_; outside, the look is reset and
    // no click follows.
    if (!inside(location)) {
        if (child)
            child->becomeNormal();
        return;
    }
    // The pressed child gives up its active look before the click, since advancing may make
    // another child the visible one.
    if (child)
        child->becomeHover();
    handleClick(event);
}

void QRVNChoiceButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QRVNButtonContainer::mousePressEvent(event);
        return;
    }
    event->accept();
    mouseLoop_->beginMouseLoop(event);
}

// Children take no mouse input, so the hover look of the visible child follows the choice button's own.
void QRVNChoiceButton::enterEvent(QEnterEvent* event) {
    QRVNButtonContainer::enterEvent(event);
    if (QRVNButtonSimple* child = visibleChild())
        child->mouseEntered(event);
}

void QRVNChoiceButton::leaveEvent(QEvent* event) {
    QRVNButtonContainer::leaveEvent(event);
    if (QRVNButtonSimple* child = visibleChild())
        child->mouseExited(event);
}

void QRVNChoiceButton::delegateSelectedIndex(std::uint64_t index) {
    if (QRVNChoiceButtonDelegate* d = delegate_.get())
        d->buttonSelectedIndex(this, index);
}

void QRVNChoiceButton::showOnlyChild(std::size_t index) {
    const auto& kids = children();
    // An index past the end hides all children.
    for (qsizetype i = 0; i < kids.size(); ++i)
        kids[i]->setVisible(static_cast<std::size_t>(i) == index);
}

QSize QRVNChoiceButton::sizeHint() const {
    QSize size(0, 0);
    // Hidden children count too, so switching between them does not change the hint: 40x20 and
    // 30x25 give 40x25.
    for (const QRVNButtonSimple* child : children())
        size = size.expandedTo(child->sizeHint());
    return size;
}

void QRVNChoiceButton::updateConstraints() {
    for (QRVNButtonSimple* child : children())
        child->setGeometry(rect());
}
