/*
 * Translates between the model's fractions and two whole-number percent fields. applyViewModel
 * fills the fields and remembers, for each, the exact percent beside the text it showed;
 * updateViewModel goes through percentOf, which compares the field with that memory before
 * trusting what is typed.
 */
#include "remote_ui/midi/QRVNRCMMidiEditTransformNumberRangeView.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"

#include <cmath>

namespace {
QString wholeNumber(double value) { return QString::number(std::llround(value)); }
} // namespace

QRVNRCMMidiEditTransformNumberRangeView::QRVNRCMMidiEditTransformNumberRangeView(
    const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent)
    : QRVNRCMidiRowView(frame, std::move(theme), parent), delegate_(delegate) {
    minField_ = QRVNRCMidiCreateFirstTextField(this->theme(), 3);
    maxField_ = QRVNRCMidiCreateSecondTextField(this->theme(), 3);
    for (QRVNRCTextField* field : {minField_, maxField_})
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] {
            // The delegate is looked up when an edit ends, so a later setDelegate takes effect and
            // having none is allowed.
            if (auto* d = delegate_.get())
                d->controlViewEditingComplete();
        });
    addRowWithTitle(QStringLiteral("Min"), minField_);
    addRowWithTitle(QStringLiteral("Max"), maxField_);
    QWidget::setTabOrder(minField_, maxField_);
}

void QRVNRCMMidiEditTransformNumberRangeView::applyViewModel(const QRVNRCMidiEditViewModelTransforms& model) {
    if (!model.destinationTransform)
        return;
    shownMin_ = {model.destinationTransform->minValue * 100, wholeNumber(model.destinationTransform->minValue * 100)};
    shownMax_ = {model.destinationTransform->maxValue * 100, wholeNumber(model.destinationTransform->maxValue * 100)};
    minField_->setText(shownMin_.text);
    maxField_->setText(shownMax_.text);
}

// A fraction of 0.333 is shown as "33"; while the field still reads "33" the remembered value of
// about 33.3 is returned, so saving does not round it to 0.33. Before the first apply the
// remembered text is empty and the field's own number is used.
double QRVNRCMMidiEditTransformNumberRangeView::percentOf(const QRVNRCTextField* field, const Shown& shown) const {
    if (field->text() == shown.text && !shown.text.isEmpty())
        return shown.percent;
    return double(QRVNRCMidiFieldIntegerValue(field));
}

void QRVNRCMMidiEditTransformNumberRangeView::updateViewModel(QRVNRCMidiEditViewModelTransforms& model) const {
    if (!model.destinationTransform)
        return;
    // The clamp comes before the division: a typed 150 becomes 100 and is stored as 1.0.
    model.destinationTransform->minValue = QRVNRCMidiClampPercent(percentOf(minField_, shownMin_)) / 100.0;
    model.destinationTransform->maxValue = QRVNRCMidiClampPercent(percentOf(maxField_, shownMax_)) / 100.0;
}

void QRVNRCMMidiEditTransformNumberRangeView::setLastFieldNextKeyView(QWidget* view) {
    linkNextKeyView(maxField_, view);
}
