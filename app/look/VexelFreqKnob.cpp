/*
 * Nests a second knob in the middle of the first and keeps the pair on one value. Settings made on
 * the outer knob go to the base class first and are then forwarded inwards. In the other
 * direction, a twist of the inner knob arrives through the target and action set in the
 * constructor, and its drags arrive through the delegate operations. Forwarding tests inner_
 * first, because the setters can be reached before the inner knob exists.
 */
#include "app/look/VexelFreqKnob.h"

VexelFreqKnob::VexelFreqKnob(QWidget* parent) : VexelKnob(parent) {
    // A base constructor cannot dispatch to this class's override, so the outer radius needs this
    // explicit call. inner_ is still null here.
    setItemPropertiesToDefault(this);
    inner_ = new VexelKnob(this);
    inner_->setHitPadding(3);
    inner_->setTurns(7);
    inner_->setDelegate(this);
    inner_->setTarget(this);
    inner_->setAction("handleInnerKnobTwist");
    inner_->setRadius(kInnerRadius);
    // VexelKnob's setup gives each knob graduation marks, so both knobs have to be cleared.
    inner_->removeAllDecorations();
    inner_->resize(kInnerSide, kInnerSide);
    centreInner();
    inner_->show();
    removeAllDecorations();
}

void VexelFreqKnob::setItemPropertiesToDefault(QRVNKnob* knob) {
    VexelKnob::setItemPropertiesToDefault(knob);
    setRadius(kOuterRadius);
}

void VexelFreqKnob::resizeEvent(QResizeEvent* event) {
    VexelKnob::resizeEvent(event);
    centreInner();
}

void VexelFreqKnob::centreInner() {
    // A ring 120 wide puts the inner knob at x = (120 - 80) / 2 = 20.
    if (inner_) inner_->move((width() - kInnerSide) / 2, (height() - kInnerSide) / 2);
}

void VexelFreqKnob::setMinValue(double value) {
    VexelKnob::setMinValue(value);
    if (inner_) inner_->setMinValue(value);
}

void VexelFreqKnob::setMaxValue(double value) {
    VexelKnob::setMaxValue(value);
    if (inner_) inner_->setMaxValue(value);
}

void VexelFreqKnob::setDefaultValue(double value) {
    VexelKnob::setDefaultValue(value);
    if (inner_) inner_->setDefaultValue(value);
}

void VexelFreqKnob::setPointsPerRotation(double points) {
    VexelKnob::setPointsPerRotation(points);
    if (inner_) inner_->setPointsPerRotation(points);
}

void VexelFreqKnob::setPrerenderResolution(std::uint64_t resolution) {
    VexelKnob::setPrerenderResolution(resolution);
    if (inner_) inner_->setPrerenderResolution(resolution);
}

void VexelFreqKnob::setSnapValues(std::optional<std::set<double>> values) {
    // The ring gets a copy because the next line moves the set away; in the other order it would
    // receive a moved-from set.
    VexelKnob::setSnapValues(values);
    if (inner_) inner_->setSnapValues(std::move(values));
}

void VexelFreqKnob::setValue(double value) {
    VexelKnob::setValue(value);
    if (inner_) inner_->setValue(value);
}

void VexelFreqKnob::handleInnerKnobTwist(QObject* knob) {
    // With a null argument and no inner knob the first comparison finds them equal, so the second
    // test is what stops the call.
    if (knob != inner_.data() || !inner_) return;
    // setValue() would write the value back into the knob being twisted; the internal setter
    // changes the ring alone.
    setValueInternal(inner_->value());
}

void VexelFreqKnob::dragStartedForKnob(QRVNKnob* knob) {
    // The flag is copied before the delegate runs, so a delegate that asks the ring about the
    // Command key gets the inner knob's answer.
    setCommandKeyHeld(knob->commandKeyHeld());
    if (delegateHas(DragStartedOperation)) delegate()->dragStartedForKnob(this);
}

void VexelFreqKnob::dragMovedForKnob(QRVNKnob* knob) {
    setCommandKeyHeld(knob->commandKeyHeld());
    if (delegateHas(DragMovedOperation)) delegate()->dragMovedForKnob(this);
}

void VexelFreqKnob::dragEndedForKnob(QRVNKnob* knob) {
    setCommandKeyHeld(knob->commandKeyHeld());
    if (delegateHas(DragEndedOperation)) delegate()->dragEndedForKnob(this);
}

void VexelFreqKnob::valueResetForKnob(QRVNKnob* knob) {
    setCommandKeyHeld(knob->commandKeyHeld());
    if (delegateHas(ValueResetOperation)) delegate()->valueResetForKnob(this);
}
