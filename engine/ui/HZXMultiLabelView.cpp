/*
 * Lays a fade over a moving label strip and forwards the labels and the scalar value to the strip.
 * The value is kept here as well, because new labels and a resize both put the strip back at its
 * origin, after which the value has to be applied again.
 */
#include "engine/ui/HZXMultiLabelView.h"

HZXMultiLabelView::HZXMultiLabelView(QWidget* parent) : QRVNSetupView(parent) {}

void HZXMultiLabelView::setup() {
    textView_ = QRVNSetupView::create<HZXMultiLabelTextView>(this);
    fadeView_ = QRVNSetupView::create<HZXMultiLabelFadeView>(this);
    fadeView_->setGeometry(rect());
    fadeView_->raise();
}

void HZXMultiLabelView::setLabels(const QStringList& labels) {
    labels_ = labels;
    if (!textView_) return;
    textView_->setLabels(labels);
    textView_->setValue(scalarValue_);
}

void HZXMultiLabelView::setScalarValue(double value) {
    scalarValue_ = value;
    if (textView_) textView_->setValue(value);
}

void HZXMultiLabelView::setContentSize(QSizeF size) {
    contentSize_ = size;
    updateGeometry();
}

void HZXMultiLabelView::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    if (fadeView_) fadeView_->setGeometry(rect());
    if (textView_) {
        textView_->updateSize();
        textView_->setValue(scalarValue_);
    }
}
