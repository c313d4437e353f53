/*
 * Lays the labels out at the parent's size and moves the whole strip under the parent to show the
 * current value. The order matters: sizing puts the strip back at the origin, so the offset has to
 * be applied after it. setLabels ends without that last step, and its caller sets the value again.
 */
#include "engine/ui/HZXMultiLabelTextView.h"

#include "engine/ui/HZXControlLabelView.h"

#include <QList>

#include <algorithm>
#include <cmath>

HZXMultiLabelTextView::HZXMultiLabelTextView(QWidget* parent) : QRVNSetupView(parent) {}

void HZXMultiLabelTextView::setLabels(const QStringList& labels) {
    labels_ = labels;
    updateSize();
    // Immediate deletion takes the old labels out of the child list, so updateLabelFrames counts
    // only the new ones.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    createSubviewsForLabels();
    updateLabelFrames();
}

void HZXMultiLabelTextView::setIsHorizontal(bool horizontal) {
    horizontal_ = horizontal;
    updateSize();
    updateLabelFrames();
    updateOffsetForValue();
}

void HZXMultiLabelTextView::setValue(double value) {
    value_ = value;
    updateOffsetForValue();
}

QSizeF HZXMultiLabelTextView::superviewSize() const {
    return parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(0, 0);
}

void HZXMultiLabelTextView::updateSize() {
    const QSizeF s = superviewSize();
    const auto n = double(labels_.size());
    if (horizontal_) {
        setGeometry(0, 0, int(std::lround(n * s.width())), int(std::lround(s.height())));
    } else {
        setGeometry(0, 0, int(std::lround(s.width())), int(std::lround(n * s.height())));
    }
    updateLabelFrames();
}

void HZXMultiLabelTextView::createSubviewsForLabels() {
    const QSizeF s = superviewSize();
    auto options = HZXControlLabelViewOptions::defaultOptions();
    for (const QString& text : labels_) {
        auto* label = new HZXControlLabelView(*options, this);
        label->resize(s.toSize());
        label->setLabel(text);
        label->updateForNewLabel();
        label->show();
    }
}

void HZXMultiLabelTextView::updateLabelFrames() {
    const QSize s = superviewSize().toSize();
    // The index relies on child order, which is creation order as long as no label is raised or
    // lowered.
    const QList<HZXControlLabelView*> views = findChildren<HZXControlLabelView*>(Qt::FindDirectChildrenOnly);
    const int n = int(views.size());
    for (int i = 0; i < n; ++i) {
        // Label i sits i windows from the strip's bottom (stacked) or left (side by side) edge.
        if (horizontal_) {
            views[i]->setGeometry(i * s.width(), 0, s.width(), s.height());
        } else {
            views[i]->setGeometry(0, (n - 1 - i) * s.height(), s.width(), s.height());
        }
    }
}

double HZXMultiLabelTextView::offsetForValue(double value) const {
    const double last = double(labels_.size()) - 1;
    // The lower bound is applied last, so an empty strip, where last is -1, still gives 0. With
    // three labels 2.7 becomes 2.
    const double v = std::max(std::min(value, last), 0.0);
    const QSizeF s = superviewSize();
    return -v * (horizontal_ ? s.width() : s.height());
}

void HZXMultiLabelTextView::updateOffsetForValue() {
    const double offset = offsetForValue(value_);
    if (horizontal_) {
        move(int(std::lround(offset)), y());
    } else {
        // The bottom edge sits at the offset above the window's bottom edge.
        const double windowHeight = superviewSize().height();
        // Flips the upward offset into Qt's downward y. Three labels in a window 20 high make a
        // strip of 60; value 1 gives offset -20 and y = 20 - 60 + 20 = -20, which brings label 1,
        // at y 20 in the strip, into the window.
        move(x(), int(std::lround(windowHeight - height() - offset)));
    }
}
