/*
 * Stacks two pictures in one widget and shows one at a time. Both are created in setup and receive
 * each value and recalculation, hidden or not, so switching the mode needs no catching up. The
 * null checks cover calls that arrive before setup has made the children.
 */
#include "app/modules/oscillator/VexelOscShapeKeySwitchView.h"

#include "app/modules/oscillator/VexelKeyerWindowMorphView.h"
#include "app/modules/oscillator/VexelOscShapeMorphView.h"

void VexelOscShapeKeySwitchView::setup() {
    HZXBezierMorphView::setup();
    isInKeyMode_ = false;
    // A widget not yet laid out may have no size, and the children then take the hint. They keep
    // this size; later resizes only recentre them.
    const QSize size = this->size().isEmpty() ? sizeHint() : this->size();
    shapeMorph_ = QRVNSetupView::create<VexelOscShapeMorphView>(this);
    shapeMorph_->resize(size);
    keyerMorph_ = QRVNSetupView::create<VexelKeyerWindowMorphView>(this);
    keyerMorph_->resize(size);
    keyerMorph_->hide();
    centreChildren();
}

void VexelOscShapeKeySwitchView::resizeEvent(QResizeEvent* event) {
    HZXBezierMorphView::resizeEvent(event);
    centreChildren();
}

void VexelOscShapeKeySwitchView::centreChildren() {
    for (QWidget* child : {static_cast<QWidget*>(shapeMorph_.data()), static_cast<QWidget*>(keyerMorph_.data())}) {
        if (!child) continue;
        child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    }
}

void VexelOscShapeKeySwitchView::setScalarValue(double value) {
    HZXBezierMorphView::setScalarValue(value);
    if (shapeMorph_) shapeMorph_->setScalarValue(value);
    if (keyerMorph_) keyerMorph_->setScalarValue(value);
}

void VexelOscShapeKeySwitchView::recalculateMorph() {
    if (shapeMorph_) shapeMorph_->recalculateMorph();
    if (keyerMorph_) keyerMorph_->recalculateMorph();
}

void VexelOscShapeKeySwitchView::setIsInKeyMode(bool keyMode) {
    isInKeyMode_ = keyMode;
    if (keyerMorph_) keyerMorph_->setVisible(keyMode);
    if (shapeMorph_) shapeMorph_->setVisible(!keyMode);
}

// Left empty so that the base class paints no morph of its own behind the visible child.
void VexelOscShapeKeySwitchView::paintEvent(QPaintEvent*) {}
