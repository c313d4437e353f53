/*
 * Builds and maintains a vertical stack of editor rows from a view model. setViewModel stores the
 * model and either refreshes the existing rows or replaces them, depending on whether the input
 * type changed; getViewModel goes the other way and writes the widgets' values into the held
 * model. User actions do not alter the model directly: they are reported to the delegate, which
 * reads the values or supplies a new model. The type numbers 0 to 3 link the popup tags, the
 * descriptions and the row switch, so they must stay in step.
 */
#include "remote_ui/midi/QRVNRCMidiEditMappingView.h"

#include "remote_ui/midi/QRVNRCMMidiEditTransformNumberRangeView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputCCView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputNTGView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputPBView.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
constexpr int kInputTypePopupWidth = 300;
} // namespace

QRVNRCMidiEditMappingView::QRVNRCMidiEditMappingView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                     QRVNRCMidiEditMappingController* delegate, QWidget* parent)
    : QRVNLinearLayoutView(parent), theme_(std::move(theme)), delegate_(delegate) {
    setGeometry(frame);
    ensureSetUp();
    // The map must be filled before addInputTypePicker, which makes one popup item per entry. The
    // keys become the item tags.
    inputTypeLongDescriptions_ = {{0, QStringLiteral("None")},
                                  {1, QStringLiteral("CC (Control Change)")},
                                  {2, QStringLiteral("Note To Gate")},
                                  {3, QStringLiteral("Pitch Bend")}};
    setPadding({4, 0, 4, 0});
    setSpacing(4);
    addInputTypePicker();
}

void QRVNRCMidiEditMappingView::addInputTypePicker() {
    const auto base = (theme_ && theme_->buttonTheme) ? theme_->buttonTheme : QRVNButtonTheme::theme();
    auto buttonTheme = base->copy();
    buttonTheme->imagePosition = QRVNImageRight;
    buttonTheme->contentAlignment = QRVNAlignLeft;
    inputPopupButton_ = QRVNPopupMenuButton::buttonWithTheme<QRVNPopupMenuButton>(buttonTheme);
    inputPopupButton_->setAllowsDeselection(false);
    inputPopupButton_->setAllowsMultipleSelection(false);
    for (auto it = inputTypeLongDescriptions_.cbegin(); it != inputTypeLongDescriptions_.cend(); ++it)
        inputPopupButton_->addItemWithTitle(it.value(), QVariant::fromValue(uint(it.key())));
    inputPopupButton_->setFixedWidth(kInputTypePopupWidth);
    inputPopupButton_->setPopupMenuButtonDelegate(this);
    rowView_ = new QRVNRCMidiRowView(QRect(), theme_);
    rowView_->addRowWithTitle(QStringLiteral("Input Type"), inputPopupButton_);
    // Index 0 is the top of the stack. A duplicate notice is later inserted at 0 too, which pushes
    // this row down, while the component rows are appended below.
    addView(rowView_, 0);
}

void QRVNRCMidiEditMappingView::setViewModel(const QRVNRCMidiEditViewModel& model) {
    // The old type has to be read before the model is replaced. With no earlier model it counts as
    // 0, so a first model of type 1 differs from it and builds the CC rows.
    const std::uint8_t oldType = viewModel_ ? viewModel_->input.inputType : 0;
    viewModel_ = model;
    const std::uint8_t newType = model.input.inputType;
    if (newType == oldType) {
        if (inputView_)
            inputView_->applyViewModel(model.input);
        if (transformView_)
            transformView_->applyViewModel(model.transforms);
    } else {
        // The popup is selected only on this branch; for an unchanged type it is left alone.
        inputPopupButton_->selectItemWithTag(QVariant::fromValue(uint(newType)));
        removeComponentViews();
        // The new rows are built from viewModel_, so it must already hold the new model.
        createComponentViews();
    }
    if (model.duplicates && !infoView_) {
        auto* notice = new QRVNRCMidiEditMappingInfoView(QRect(), theme_);
        // The notice's link reports to this view, which opens the alert.
        notice->button()->setDelegate(this);
        addView(notice, 0);
        infoView_ = notice;
    } else if (!model.duplicates && infoView_) {
        QRVNRCMidiEditMappingInfoView* notice = infoView_;
        // Cleared by hand, because the QPointer would become null only when the deferred deletion
        // runs, and a model with duplicates arriving before then must get a new notice.
        infoView_ = nullptr;
        removeView(notice);
        notice->deleteLater();
    }
}

QRVNRCMidiEditViewModel QRVNRCMidiEditMappingView::getViewModel() {
    if (!viewModel_)
        viewModel_ = QRVNRCMidiEditViewModel::defaultViewModel();
    const QList<QVariant> tags = inputPopupButton_->selectedTags();
    // This overwrites the held type with the popup's, and the next setViewModel compares against
    // it. If the user picks type 2 while type 1 is held, a read at that point makes the held type
    // 2, and a following model of type 2 would then count as unchanged and keep the old rows.
    viewModel_->input.inputType = tags.isEmpty() ? 0 : std::uint8_t(tags.first().toUInt());
    // Values with no row on screen keep what the held model had.
    if (inputView_)
        inputView_->updateViewModel(viewModel_->input);
    if (transformView_)
        transformView_->updateViewModel(viewModel_->transforms);
    return *viewModel_;
}

void QRVNRCMidiEditMappingView::removeComponentViews() {
    // Only the input and range rows leave the stack (and are freed once the event loop comes round: a
    // finished edit in one of them may still be on the stack).
    for (QWidget* child : childViews()) {
        if (child == rowView_ || child == infoView_)
            continue;
        removeView(child);
        child->deleteLater();
    }
    // These are plain pointers to rows that are about to be freed, and setViewModel uses them
    // whenever they are not null.
    inputView_ = nullptr;
    transformView_ = nullptr;
}

void QRVNRCMidiEditMappingView::createComponentViews() {
    // Requires a held model; setViewModel stores one before calling.
    const QRVNRCMidiEditViewModel& model = *viewModel_;
    // The same row is kept under two types: the interface for values and focus, and the widget for
    // adding it to the stack.
    QRVNRCMidiRowView* input = nullptr;
    switch (model.input.inputType) {
    case 1: {
        auto* row = new QRVNRCMidiEditInputCCView(QRect(), theme_, this);
        inputView_ = row;
        input = row;
        break;
    }
    case 2: {
        auto* row = new QRVNRCMidiEditInputNTGView(QRect(), theme_, this);
        inputView_ = row;
        input = row;
        break;
    }
    case 3: {
        auto* row = new QRVNRCMidiEditInputPBView(QRect(), theme_, this);
        inputView_ = row;
        input = row;
        break;
    }
    // Type 0 and unknown types have no input row, but a range row may still follow.
    default:
        inputView_ = nullptr;
    }
    if (inputView_) {
        inputView_->applyViewModel(model.input);
        addView(input);
    }
    // The range row depends on the model having a destination transform, not on the input type.
    if (model.transforms.destinationTransform) {
        auto* row = new QRVNRCMMidiEditTransformNumberRangeView(QRect(), theme_, this);
        row->applyViewModel(model.transforms);
        addView(row);
        transformView_ = row;
    }
    connectComponentViewsForTabOrder();
}

void QRVNRCMidiEditMappingView::connectComponentViewsForTabOrder() {
    if (!inputView_ || !transformView_)
        return;
    // The two links close a ring, so tabbing stays within the rows. For CC it runs from channel to
    // controller, through the range fields and back to channel. With either row absent no link is
    // made.
    inputView_->setLastFieldNextKeyView(transformView_->firstFieldView());
    transformView_->setLastFieldNextKeyView(inputView_->firstFieldView());
}

void QRVNRCMidiEditMappingView::itemSelectedWithTag(const QVariant& tag) {
    // Only the choice is forwarded. The rows change when a model of the new type comes back
    // through setViewModel.
    if (auto* d = delegate_.get())
        d->mappingEditViewInputTypeChanged(std::uint8_t(tag.toUInt()));
}

void QRVNRCMidiEditMappingView::controlViewEditingComplete() {
    // The call carries no values; getViewModel collects them.
    if (auto* d = delegate_.get())
        d->mappingEditViewFieldChanged();
}

void QRVNRCMidiEditMappingView::handleDuplicateMappingsButtonPressed() {
    // At most one alert is open at a time. It deletes itself on closing, which resets the QPointer
    // and lets the link open another.
    if (!viewModel_ || !viewModel_->duplicates || alert_)
        return;
    auto* alert = new QMessageBox(window());
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setText(QStringLiteral("Duplicate Mapping"));
    alert->setInformativeText(viewModel_->duplicates->actionText);
    // One role for all three keeps them in this order whatever the desktop's button layout; Escape cancels.
    QPushButton* removeThis = alert->addButton(QStringLiteral("Remove This Mapping"), QMessageBox::ActionRole);
    QPushButton* removeOthers = alert->addButton(QStringLiteral("Remove Other Mappings"), QMessageBox::ActionRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole);
    alert->setEscapeButton(cancel);
    alert->setDefaultButton(removeThis);
    // Using this view as the context drops the connection if the view is destroyed first. The
    // delegate is looked up when the answer arrives, since it may have gone while the alert was
    // open, and Cancel matches neither branch.
    QObject::connect(alert, &QMessageBox::buttonClicked, this, [this, removeThis, removeOthers](QAbstractButton* answer) {
        auto* d = delegate_.get();
        if (!d)
            return;
        if (answer == removeThis)
            d->mappingEditDuplicatesViewHandleDeleteThisMapping();
        else if (answer == removeOthers)
            d->mappingEditDuplicatesViewHandleDeleteOtherMappings();
    });
    alert_ = alert;
    // open() returns at once, so no nested event loop runs inside the click handler and the answer
    // arrives later through the connection above.
    alert->open();
}
