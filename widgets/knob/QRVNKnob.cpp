/*
 * Turns mouse drags into a value within a range and paints a round knob whose dial shows it. A
 * press inside the circle starts a mouse loop, whose callbacks pass positions to the drag rules
 * and store the value they return. Changes made by the user or by a reset also call the target's
 * action, while setting the value from code only repaints. Painting is left to a draw strategy,
 * which can use the decoration, body and dial routines here. Points handed to the rules have y
 * running up, whereas painting uses y down.
 */
#include "widgets/knob/QRVNKnob.h"

#include "foundation/extensions/QRVNEventExtensions.h"
#include "foundation/utils/QRVNNumeric.h"
#include "widgets/imageset/QRVNDropShadow.h"
#include "widgets/knob/QRVNKnobDrawStrategyLegacy.h"

#include <QApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Not-a-number differs from everything, itself included, so such a value is never taken as
// unchanged.
bool differs(double a, double b) { return a != b || std::isnan(a) || std::isnan(b); }
} // namespace

QRVNKnob::QRVNKnob(QWidget* parent) : QWidget(parent) {
    // The knob filters its own events because a filter sees them before QWidget handles them,
    // which is needed to catch presses while disabled.
    installEventFilter(this);
    QRVNKnob::setup();
}

QRVNKnob::~QRVNKnob() {
    // The loop must not call back into a half-destroyed knob.
    if (mouseLoop_)
        mouseLoop_->setDelegate(nullptr);
}

void QRVNKnob::setup() {
    decorations_.clear();
    needsRedraw_ = true;
    needsDisplayWhenUnhidden_ = false;
    QRVNKnob::setItemPropertiesToDefault(this);
    drawStrategy_ = std::make_shared<QRVNKnobDrawStrategyLegacy>();
    mouseLoop_.reset(QRVNMouseLoop::mouseLoopWithDelegate(this));
    mouseLoop_->setCursorWhileDragging(QCursor(Qt::ClosedHandCursor));
}

void QRVNKnob::setItemPropertiesToDefault(QRVNKnob*) {
    QWidget::setEnabled(true);
    rules_ = QRVNKnobDragRules();
    prerenderResolution_ = 0;
    commandKeyHeld_ = false;
    wasReset_ = false;
    radius_ = 22;
    travelAngle_ = 300;
    hitPadding_ = 10;
    displayHitAreas_ = false;
    rules_.storeCurrentValueAndDragStartLocation({0, 0}, 0);
    // Setting the value first means the reset below finds no difference, so defaults are restored
    // without calling the action.
    value_ = rules_.defaultValue();
    resetValue();
    rules_.updateDeadZoneMapping();
    rules_.updateDefaultSnapValues();
}

void QRVNKnob::setDrawStrategy(std::shared_ptr<QRVNKnobDrawStrategy> strategy) {
    // A null strategy is accepted; the knob then paints nothing.
    drawStrategy_ = std::move(strategy);
    setNeedsDisplay();
}

// Value

void QRVNKnob::setValue(double value) {
    const double clamped = clamp(value, minValue(), maxValue());
    // Only the display is updated and no action is sent, so a target may set the value from its
    // own action without a loop.
    if (differs(clamped, value_))
        setValueNoPropagation(clamped, wasReset_);
}

// Nothing is clamped here, so callers must pass a value already in range.
void QRVNKnob::setValueInternal(double value, bool wasReset) {
    if (!differs(value, value_))
        return;
    setValueNoPropagation(value, wasReset);
    // The value and the reset flag are stored before this call, so the target reads the new state.
    triggerTargetAction();
}

void QRVNKnob::setValueNoPropagation(double value, bool wasReset) {
    wasReset_ = wasReset;
    value_ = value;
    setNeedsDisplay();
}

void QRVNKnob::resetValue() { setValueInternal(defaultValue(), true); }

void QRVNKnob::triggerTargetAction() {
    QObject* target = target_;
    if (!target || action_.isEmpty())
        return;
    // The action is a bare method name: "changed" is looked up as "changed(QObject*)". The method
    // must be known to the meta-object system, as a slot or invokable, or else nothing is called.
    const QByteArray signature = QMetaObject::normalizedSignature(action_ + "(QObject*)");
    const int index = target->metaObject()->indexOfMethod(signature.constData());
    if (index < 0)
        return;
    // A direct connection runs the method before this returns, on the calling thread.
    target->metaObject()->method(index).invoke(target, Qt::DirectConnection, Q_ARG(QObject*, this));
}

// Range and shaping

void QRVNKnob::setMinValue(double value) {
    rules_.setMinValue(value);
    // The dial angle depends on the range, so the same value now sits at another angle.
    setNeedsRedraw(true);
}

void QRVNKnob::setMaxValue(double value) {
    rules_.setMaxValue(value);
    setNeedsRedraw(true);
}

void QRVNKnob::setDefaultValue(double value) { rules_.setDefaultValue(value); }

void QRVNKnob::setDeadZones(std::set<double> positions) { rules_.setDeadZones(std::move(positions)); }

void QRVNKnob::setDeadZoneWidth(double width) { rules_.setDeadZoneWidth(width); }

void QRVNKnob::setSnapValues(std::optional<std::set<double>> values) { rules_.setSnapValues(std::move(values)); }

void QRVNKnob::setTurns(double turns) {
    if (!differs(turns, rules_.turns()))
        return;
    rules_.setTurns(turns);
    setNeedsDisplay();
}

void QRVNKnob::setRadius(double radius) {
    radius_ = radius;
    setNeedsRedraw(true);
    // The size hint depends on the radius, so layouts must ask for it again.
    updateGeometry();
}

void QRVNKnob::setTravelAngle(double degrees) {
    travelAngle_ = degrees;
    setNeedsRedraw(true);
}

void QRVNKnob::setPointsPerRotation(double points) { rules_.setPointsPerRotation(points); }

void QRVNKnob::setPrerenderResolution(std::uint64_t resolution) {
    prerenderResolution_ = resolution;
    setNeedsRedraw(true);
}

void QRVNKnob::setNeedsRedraw(bool needsRedraw) {
    needsRedraw_ = needsRedraw;
    // Passing false only lowers the flag and does not cancel a repaint already asked for.
    if (needsRedraw)
        setNeedsDisplay();
}

void QRVNKnob::setNeedsDisplay() {
    if (!isVisible()) {
        // Qt ignores update() on a hidden widget, so the request is remembered and showEvent
        // carries it out.
        needsDisplayWhenUnhidden_ = true;
        return;
    }
    update();
}

void QRVNKnob::setWantsLayer(bool wants) {
    if (wants == wantsLayer_)
        return;
    wantsLayer_ = wants;
    if (!wants)
        layerContents_.reset();
    setNeedsDisplay();
}

bool QRVNKnob::wantsUpdateLayer() { return drawStrategy_ && drawStrategy_->needsExplicitLayerForKnob(this); }

// Decorations

void QRVNKnob::addDecoration(std::shared_ptr<QRVNKnobDecoration> decoration) {
    // Null is dropped here because the drawing loop calls each decoration without a check.
    if (decoration)
        decorations_.push_back(std::move(decoration));
}

void QRVNKnob::addDecoration(std::shared_ptr<QRVNKnobDecoration> decoration, std::size_t index) {
    // An index past the end appends. Decorations are drawn in list order, so index 0 lies beneath
    // the others.
    if (decoration)
        decorations_.insert(decorations_.begin() + static_cast<std::ptrdiff_t>(std::min(index, decorations_.size())), std::move(decoration));
}

void QRVNKnob::addDecorationOnBottom(std::shared_ptr<QRVNKnobDecoration> decoration) { addDecoration(std::move(decoration), 0); }

void QRVNKnob::removeAllDecorations() {
    decorations_.clear();
    setNeedsRedraw(true);
}

// Geometry

QRectF QRVNKnob::knobVisualRect() const {
    const double w = width(), h = height();
    // The circle shrinks to fit a small widget. Radius 22 in a 60 by 40 widget gives a side of 40,
    // placed at (10, 0).
    const double side = std::min({2 * radius_, w, h});
    return {w / 2 - side / 2, h / 2 - side / 2, side, side};
}

QRectF QRVNKnob::hitAreaCircleRect() const {
    // The padded circle may reach outside the widget; isPointInKnobCircle cuts it off at the
    // bounds.
    return knobVisualRect().adjusted(-hitPadding_, -hitPadding_, hitPadding_, hitPadding_);
}

bool QRVNKnob::isPointInKnobCircle(QRVNKnobPoint point) const {
    if (!(point.x >= 0 && point.y >= 0 && point.x < width() && point.y < height()))
        return false;
    // This rectangle has y running down and the point has y running up, but the circle is centred
    // in the widget, so the flip makes no difference.
    const QRectF hit = hitAreaCircleRect();
    return QRVNKnobIsPointInCircle(point, {{hit.center().x(), hit.center().y()}, hit.width() / 2});
}

// In a widget 60 high, a Qt y of 10 becomes 50.
QRVNKnobPoint QRVNKnob::knobPointFromWidget(QPointF position) const { return {position.x(), height() - position.y()}; }

double QRVNKnob::dialRadians() const {
    return QRVNKnobCalculateDialRadians(value_, minValue(), maxValue(), travelAngle_, turns());
}

QSize QRVNKnob::sizeHint() const {
    const QRectF visual = knobVisualRect();
    return {static_cast<int>(std::ceil(visual.width())), static_cast<int>(std::ceil(visual.height()))};
}

// Drawing

void QRVNKnob::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!drawStrategy_)
        return;
    if (wantsUpdateLayer()) {
        // The strategy runs first, then whatever layerContents_ holds is painted over the whole
        // widget. The hit area is not shown on this route.
        drawStrategy_->drawForKnob(this, painter);
        if (layerContents_)
            layerContents_->draw(painter, rect());
        return;
    }
    drawStrategy_->drawForKnob(this, painter);
    if (displayHitAreas_)
        QRVNKnobDrawHitAreaCircle(painter, hitAreaCircleRect());
}

void QRVNKnob::drawEverythingInRect(QPainter& painter, QRectF rect, double radians) {
    // Back to front: decorations lie under the body, and the dial lies on top.
    drawDecorationsWithDialAtRadians(painter, radians);
    drawKnobBodyInRect(painter, rect, radians);
    drawDialInRect(painter, rect, radians);
}

void QRVNKnob::drawDecorationsWithDialAtRadians(QPainter& painter, double radians) {
    const auto decorations = decorations_;   // a decoration may change the list while drawing
    for (const auto& decoration : decorations)
        decoration->drawForKnob(this, painter, radians);
}

void QRVNKnob::drawKnobBodyInRect(QPainter& painter, QRectF rect, double) {
    QPainterPath oval;
    oval.addEllipse(rect);
    const bool enabled = isEnabled();
    // A shadow 4 points below the body, blurred by 5, under the fill only.
    bodyShadow_.draw(painter, oval, QPointF(0, 4), 5, QColor(0, 0, 0, 85));
    painter.save();
    painter.fillPath(oval, enabled ? QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f) : QColor(Qt::lightGray));
    QPen outline(enabled ? QColor(Qt::black) : QColor(Qt::gray), 1.5);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(oval);
    painter.restore();
}

void QRVNKnob::drawDialInRect(QPainter& painter, QRectF rect, double position) {
    // The dot's centre runs on a circle 7.5 points inside the edge. A body 44 high gives 14.5, so
    // the dot, 3 in radius, stays 4.5 points clear of the rim.
    const double g = (rect.height() - 15) / 2;
    const QPointF c = rect.center();
    // The angle is in the knob's coordinates (y up); the painter's y runs down.
    const QRectF dot(c.x() + g * std::cos(position) - 3, c.y() - g * std::sin(position) - 3, 6, 6);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(dot);
    painter.restore();
}

void QRVNKnobDrawHitAreaCircle(QPainter& painter, QRectF rect) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 0, 0, 0.4f));
    painter.drawEllipse(rect);
    painter.restore();
}

// Visibility and state

void QRVNKnob::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (needsDisplayWhenUnhidden_) {
        needsDisplayWhenUnhidden_ = false;
        update();
    }
}

void QRVNKnob::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // The drag and release handlers ignore events while disabled, so a drag in progress is ended
    // here instead of being left without effect.
    if (!isEnabled() && isDragging_ && mouseLoop_->mouseLoopEngaged())
        mouseLoop_->endMouseLoop();
    setNeedsDisplay();
}

void QRVNKnob::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hidden widgets may hear of the same size again (each grab of one sends its pending resize).
    if (event->size() == lastSize_)
        return;
    lastSize_ = event->size();
    setNeedsRedraw(true);   // the prerendered images have the bounds' size
}

// Mouse handling

bool QRVNKnob::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands a disabled widget's presses to its parent; a disabled knob swallows those in its circle.
    if (watched == this && !isEnabled() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (isPointInKnobCircle(knobPointFromWidget(mouse->position()))) {
            mouse->accept();
            return true;
        }
    }
    // Presses outside the circle take the normal way, so the parent of a disabled knob can still
    // get them.
    return QWidget::eventFilter(watched, event);
}

void QRVNKnob::mousePressEvent(QMouseEvent* event) {
    // Other buttons and presses outside the circle go to QWidget, which ignores them so that the
    // parent can respond.
    if (event->button() != Qt::LeftButton || !isPointInKnobCircle(knobPointFromWidget(event->position()))) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressInCircle(event, 1);
}

// Qt delivers the second press of a double click as this event (press, release, double click, release).
void QRVNKnob::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isPointInKnobCircle(knobPointFromWidget(event->position()))) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    pressInCircle(event, 2);
}

void QRVNKnob::pressInCircle(QMouseEvent* event, int clickCount) {
    // Accepted before the checks, so a press in the circle does not reach the parent even when no
    // loop is started.
    event->accept();
    if (!isEnabled() || mouseLoop_->mouseLoopEngaged())
        return;
    // Set before the loop begins, because the release handler reads it to tell a double click from
    // a single one.
    clickCount_ = clickCount;
    mouseLoop_->beginMouseLoop(event);
}

int QRVNKnob::implementedMouseLoopOperations() const {
    // Must match the callbacks implemented below; a newly handled one needs its bit here too.
    return BeginOperation | EndOperation | DragOperation | UpOperation | KeyDownOperation;
}

bool QRVNKnob::delegateHas(int operation) const {
    QRVNKnobDelegate* d = delegate_.get();
    // False without a delegate, so the calls made after this check need no null test of their own.
    return d && (d->implementedKnobDelegateOperations() & operation) != 0;
}

void QRVNKnob::storeCurrentValueAndDragStartLocation(QRVNKnobPoint location) {
    rules_.storeCurrentValueAndDragStartLocation(location, value_);
}

void QRVNKnob::mouseLoopDidBegin(QMouseEvent* event, QPointF location) {
    commandKeyHeld_ = QRVNEventExtensions::isCommandPressed(event);
    // The start point and value are stored before the delegate is told, so the drag is already set
    // up when dragStartedForKnob runs.
    storeCurrentValueAndDragStartLocation(knobPointFromWidget(location));
    isDragging_ = true;
    if (delegateHas(QRVNKnobDelegate::DragStartedOperation))
        delegate_->dragStartedForKnob(this);
}

void QRVNKnob::mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) {
    if (!isEnabled() || !isDragging_)
        return;
    const bool shift = QRVNEventExtensions::isShiftPressed(event);
    const bool control = QRVNEventExtensions::isControlPressed(event);
    commandKeyHeld_ = QRVNEventExtensions::isCommandPressed(event);
    // The value and its action come first, so dragMovedForKnob sees the new value. It is called
    // even when the value did not change.
    setValueInternal(rules_.valueForDrag(knobPointFromWidget(location), shift, control, value_));
    if (delegateHas(QRVNKnobDelegate::DragMovedOperation))
        delegate_->dragMovedForKnob(this);
}

void QRVNKnob::mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF) {
    if (!isEnabled())
        return;
    commandKeyHeld_ = QRVNEventExtensions::isCommandPressed(event);
    // A double click resets on its second release; a single click leaves the value alone. The
    // delegate hears of the reset even if the value was already the default, though the action is
    // then not sent.
    if (clickCount_ > 1) {
        resetValue();
        if (delegateHas(QRVNKnobDelegate::ValueResetOperation))
            delegate_->valueResetForKnob(this);
    }
}

void QRVNKnob::mouseLoopDidReceiveKeyDownEvent(QKeyEvent*, QPointF) { QApplication::beep(); }

void QRVNKnob::mouseLoopDidEnd() { stopDragging(); }

void QRVNKnob::stopDragging() {
    if (!isDragging_)
        return;
    // Cleared before the delegate is called, so a nested call returns early and each drag reports
    // its end once.
    isDragging_ = false;
    if (delegateHas(QRVNKnobDelegate::DragEndedOperation))
        delegate_->dragEndedForKnob(this);
}
