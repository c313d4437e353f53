/*
 * Lays its children out in a row as segments and tells them their place in it. sizeHint adds up
 * the room they ask for, and updateConstraints divides the room they actually get, both from the
 * same spacing_ and padding_. The setters of those two therefore announce a new hint and lay out
 * again at once. Selection changes are only passed on to the delegate.
 */
#include "widgets/button/QRVNSegmentedButton.h"

#include <algorithm>
#include <cmath>

QRVNSegmentedButton::QRVNSegmentedButton(QWidget* parent) : QRVNButtonContainer(QRVNButtonSelection::Kind::Segmented, parent) {}

void QRVNSegmentedButton::setup() {
    QRVNButtonContainer::setup();
    spacing_ = 0;
    padding_ = QMarginsF();
}

void QRVNSegmentedButton::addButton(QRVNButtonSimple* button, qsizetype index) {
    if (!button || children().contains(button))
        return;
    // The container's step (which applies the rule for new children) after the positions are known.
    button->setSegmentedPosition(QRVNButtonSelection::segmentPosition(static_cast<std::size_t>(children().size()),
                                                                      static_cast<std::size_t>(children().size()) + 1));
    QRVNButtonContainer::addButton(button, index);
    // The position set above assumes the end of the row. Inserted at index 1 among three, the
    // button is really 1 of 4, and the old 1 and 2 become 2 and 3, so the whole row is renumbered.
    recalculateSegmentedPositions();
}

void QRVNSegmentedButton::recalculateSegmentedPositions() {
    const auto& kids = children();
    for (qsizetype i = 0; i < kids.size(); ++i)
        kids[i]->setSegmentedPosition(QRVNButtonSelection::segmentPosition(static_cast<std::size_t>(i), static_cast<std::size_t>(kids.size())));
}

void QRVNSegmentedButton::setSpacing(double spacing) {
    spacing_ = spacing;
    // Tells the parent layout that the hint changed; the direct call after it moves the segments
    // even if this widget keeps its size.
    updateGeometry();
    updateConstraints();
}

void QRVNSegmentedButton::setPadding(const QMarginsF& padding) {
    padding_ = padding;
    updateGeometry();
    updateConstraints();
}

void QRVNSegmentedButton::delegateSelectedIndex(std::uint64_t index) {
    if (QRVNSegmentedButtonDelegate* d = delegate_.get())
        d->buttonSelectedIndex(this, index);
}

void QRVNSegmentedButton::delegateDeselectedIndex(std::uint64_t index) {
    if (QRVNSegmentedButtonDelegate* d = delegate_.get())
        d->buttonDeselectedIndex(this, index);
}

QSize QRVNSegmentedButton::sizeHint() const {
    double w = padding_.left() + padding_.right();
    double h = 0;
    for (const QRVNButtonSimple* child : children()) {
        const QSize s = child->sizeHint();
        w += s.width() + spacing_;
        h = std::max(h, static_cast<double>(s.height()));
    }
    // The loop added one gap too many. Widths 40 and 60 with spacing 2 and side paddings of 5 give
    // 10 + 42 + 62 - 2 = 112.
    if (!children().isEmpty())
        w -= spacing_;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h + padding_.top() + padding_.bottom())));
}

// Segments keep their own widths; what the segmented button has more (or less) than they need is shared
// out evenly, so the first starts at the left padding and the last ends at the right padding.
void QRVNSegmentedButton::updateConstraints() {
    const auto& kids = children();
    if (kids.isEmpty())
        return;
    double need = 0;
    for (const QRVNButtonSimple* child : kids)
        need += child->sizeHint().width();
    const double room = width() - padding_.left() - padding_.right() - spacing_ * static_cast<double>(kids.size() - 1);
    // Negative when the row is too narrow, so segments then shrink by equal amounts. At width 132
    // with the same children, room is 120, need is 100 and extra is 10.
    const double extra = (room - need) / static_cast<double>(kids.size());
    double x = padding_.left();
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const QSize s = kids[i]->sizeHint();
        // A segment narrower than its share of the shortage ends at zero width, not below.
        const double w = std::max(0.0, s.width() + extra);
        // x stays fractional and only edges are rounded, so rounding errors do not add up along
        // the row. In the example the first segment spans 5 to 55 and the last 57 to 127, which is
        // the width less the right padding.
        const double left = std::round(x);
        const double right = i + 1 == kids.size() ? width() - padding_.right() : std::round(x + w);
        // Segments keep their hinted height and are centred: 20 high in a row of 30 starts at 5.
        kids[i]->setGeometry(QRect(static_cast<int>(left), static_cast<int>(std::round((height() - s.height()) / 2.0)),
                                   static_cast<int>(std::max(0.0, right - left)), s.height()));
        x += w + spacing_;
    }
}
