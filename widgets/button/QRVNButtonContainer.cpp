/*
 * Keeps the ordered child list and stands between two flows of calls. Requests and child clicks
 * are turned into list positions and handed to selection_, which decides under the rules of its
 * kind. It then calls back through the sink methods at the end, and these change child flags, push
 * the binding and call the target. List positions and the selection's child count must stay in
 * step, so children enter through addButton(button, index), which ends by telling selection_.
 */
#include "widgets/button/QRVNButtonContainer.h"

#include "widgets/button/QRVNButtonAction.h"

#include <cmath>

QRVNButtonContainer::QRVNButtonContainer(QRVNButtonSelection::Kind kind, QWidget* parent)
    : QRVNSetupView(parent), selection_(kind, *this) {}

QRVNButtonContainer::~QRVNButtonContainer() {
    // Children go with the container (Qt ownership); no delegate call reaches a half-destroyed container.
    for (QRVNButtonSimple* child : children_)
        child->setDelegate(nullptr);
    unbindEverything();
}

void QRVNButtonContainer::setup() {
    QRVNSetupView::setup();
    // Drops the list entries without deleting the buttons, so setup has to be over before the
    // first child is added.
    children_.clear();
}

QRVNButtonSimple* QRVNButtonContainer::addButtonWithTitle(const QString& title) {
    auto* child = QRVNButtonSimple::button();
    child->setTitle(title);
    addButton(child);
    return child;
}

QRVNButtonSimple* QRVNButtonContainer::addButtonWithMonochromeImage(const QImage& image) {
    auto* child = QRVNButtonSimple::button();
    child->setImageMonochrome(image);
    addButton(child);
    return child;
}

void QRVNButtonContainer::addButton(QRVNButtonSimple* button) { addButton(button, children_.size()); }

void QRVNButtonContainer::addButton(QRVNButtonSimple* button, qsizetype index) {
    // Comes first because a setup() run later would empty children_ and lose this child.
    ensureSetUp();
    if (!button || children_.contains(button))
        return;
    // An index past either end is clamped: 9 with two children becomes 2, an append.
    index = std::clamp<qsizetype>(index, 0, children_.size());
    if (sharedTheme_)
        button->setTheme(sharedTheme_);
    button->setIndex(static_cast<std::uint64_t>(index));
    button->setDelegate(this);
    children_.insert(index, button);
    updateTooltipForChildAtIndex(index);
    button->setParent(this);
    // setParent() hides a widget, so the child has to be shown again.
    button->show();
    updateGeometry();
    updateConstraints();
    // Comes last because the rule for new children reads and sets the child's flag through
    // children_, and may already send a notified selection.
    selection_.childAdded();
}

void QRVNButtonContainer::setSelectedIndex(std::uint64_t index) { selection_.setSelectedIndex(index); }

void QRVNButtonContainer::selectButton(QRVNButtonSimple* button, bool notify) {
    const qsizetype at = children_.indexOf(button);
    if (at >= 0)
        selection_.selectIndex(static_cast<std::size_t>(at), notify);
}

void QRVNButtonContainer::selectButtonAtIndex(std::uint64_t index, bool notify) {
    if (index < static_cast<std::uint64_t>(children_.size()))
        selection_.selectIndex(static_cast<std::size_t>(index), notify);
}

void QRVNButtonContainer::deselectButton(QRVNButtonSimple* button) {
    const qsizetype at = children_.indexOf(button);
    if (at >= 0)
        selection_.deselectIndex(static_cast<std::size_t>(at));
}

void QRVNButtonContainer::deselectButtonAtIndex(std::uint64_t index) {
    if (index < static_cast<std::uint64_t>(children_.size()))
        selection_.deselectIndex(static_cast<std::size_t>(index));
}

// A null theme is stored, but the children ignore it and keep the one they have.
void QRVNButtonContainer::setSharedTheme(std::shared_ptr<QRVNButtonTheme> theme) {
    sharedTheme_ = std::move(theme);
    for (QRVNButtonSimple* child : children_)
        child->setTheme(sharedTheme_);
    updateGeometry();
    updateConstraints();
}

void QRVNButtonContainer::setTooltips(const QStringList& tooltips) {
    tooltips_ = tooltips;
    updateTooltips();
}

void QRVNButtonContainer::updateTooltips() {
    for (qsizetype i = 0; i < children_.size(); ++i)
        updateTooltipForChildAtIndex(i);
}

void QRVNButtonContainer::updateTooltipForChildAtIndex(qsizetype index) {
    if (index >= 0 && index < tooltips_.size() && index < children_.size())
        children_[index]->setToolTip(tooltips_[index]);
}

void QRVNButtonContainer::setDisabled(bool disabled) {
    for (QRVNButtonSimple* child : children_)
        child->setDisabled(disabled);
    disabled_ = disabled;
}

void QRVNButtonContainer::buttonClicked(QRVNButtonSimple* button) {
    const qsizetype at = children_.indexOf(button);
    if (at >= 0)
        selection_.childClicked(static_cast<std::size_t>(at));
}

void QRVNButtonContainer::setValueForBinding(const QString& binding, const QVariant& value) {
    if (binding != QStringLiteral("selectedIndex"))
        return;
    bool ok = false;
    const double index = value.toDouble(&ok);
    // NaN would slip through both range tests, hence isfinite(). With three children, 1.4 selects
    // child 1, while 2.5 passes here, rounds to 3 and is then dropped by the range test in the
    // selection.
    if (!ok || !std::isfinite(index) || index < 0 || index >= static_cast<double>(children_.size()))
        return;   // a model value that names no child selects nothing
    setSelectedIndex(static_cast<std::uint64_t>(std::llround(index)));
}

bool QRVNButtonContainer::event(QEvent* event) {
    // A child's updateGeometry() posts this request to a visible parent that has no layout object,
    // so the placing is done here by hand.
    if (event->type() == QEvent::LayoutRequest) {
        updateConstraints();
        updateGeometry();
    }
    return QRVNSetupView::event(event);
}

void QRVNButtonContainer::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    updateConstraints();
}

// An index outside the list reads as not selected.
bool QRVNButtonContainer::isChildSelected(std::size_t index) const {
    return index < static_cast<std::size_t>(children_.size()) && children_[static_cast<qsizetype>(index)]->selected();
}

void QRVNButtonContainer::setChildSelected(std::size_t index, bool selected) {
    if (index < static_cast<std::size_t>(children_.size()))
        children_[static_cast<qsizetype>(index)]->setSelected(selected);
}

// Sent as a double, the form in which setValueForBinding() reads the value on its way in.
void QRVNButtonContainer::pushSelectedIndex(std::uint64_t index) {
    propagateValue(static_cast<double>(index), QStringLiteral("selectedIndex"));
}

// The container, not the clicked child, is the sender. Without a target nothing is called, and a
// target that has been destroyed reads as null through the QPointer.
void QRVNButtonContainer::performAction() {
    if (target_ && !action_.isEmpty())
        QRVNButtonAction::call(action_, target_, this);
}
