/*
 * Keeps one view model between the controller side and two child views. A refresh replaces it from
 * the query and pushes it into the header and the mapping view; a save replaces it from the
 * mapping view and sends the controller the part that can be edited. The children report user
 * actions back through the two interfaces the page implements. Until a refresh has filled the
 * model, saves and the mapping view's requests do nothing, while the header's Back and Remove
 * still reach the controller.
 */
#include "remote_ui/midi/QRVNRCMidiEditView.h"

#include "foundation/utils/QRVNColor.h"

#include <QPaintEvent>
#include <QPainter>

// Title, mapped flag and duplicate notice stay behind, as they only serve the display. The
// transforms in the result are always set, even when they hold no translation and no range.
QRVNRCMidiEditViewUpdate QRVNRCMidiEditViewUpdateFromViewModel(const QRVNRCMidiEditViewModel& model) {
    QRVNRCMidiEditViewUpdate update = QRVNRCMidiEditViewUpdate::defaultUpdate();
    update.address = model.address;
    update.input = model.input;
    update.transforms = model.transforms;
    return update;
}

QRVNRCMidiEditView::QRVNRCMidiEditView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                       QRVNRCMidiEditViewModelQuery query, std::shared_ptr<QRVNRCMidiEditController> controller,
                                       std::weak_ptr<QRVNRCMidiEditControllerDirect> controllerDirect, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)), viewModelQuery_(std::move(query)), controller_(std::move(controller)),
      controllerDirect_(std::move(controllerDirect)) {
    setGeometry(frame);
    editHeader_ = new QRVNRCMidiEditHeaderView(QRect(), theme_, this);
    editHeader_->setDelegate(this);

    scrollView_ = new QRVNScrollView(this);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setWidgetResizable(true);
    if (theme_)
        scrollView_->setScrollerColor(QRVNColor::transparentize(theme_->selectedColor, 0.2));
    mappingEditView_ = new QRVNRCMidiEditMappingView(QRect(), theme_, this);
    // Handing a widget to a scroll area turns on its background fill, so the fill has to be
    // switched off after this call, not before.
    scrollView_->setWidget(mappingEditView_);
    // The page's panel background shows through the list (a scroll area fills its content by default).
    mappingEditView_->setAutoFillBackground(false);
    scrollView_->viewport()->setAutoFillBackground(false);
    layOut();
    // Needs both children in place, since a refresh writes to them straight away.
    refreshViews();
}

QRVNRCMidiEditView::~QRVNRCMidiEditView() { hide(); }

// Without a query the children keep what they show and the model stays as it was.
void QRVNRCMidiEditView::refreshViews() {
    if (!viewModelQuery_)
        return;
    viewModel_ = viewModelQuery_();
    editHeader_->setTitle(viewModel_->title);
    editHeader_->setMapped(viewModel_->mapped);
    editHeader_->setInfoHighlight(viewModel_->duplicates.has_value());
    mappingEditView_->setViewModel(*viewModel_);
}

// The mapping view's model becomes the page's own before it is sent, so later requests use the
// same address and values the controller received. No refresh is started from here.
void QRVNRCMidiEditView::saveChanges() {
    if (!viewModel_)
        return;
    viewModel_ = mappingEditView_->getViewModel();
    if (controller_)
        controller_->editingMappingEdited(QRVNRCMidiEditViewUpdateFromViewModel(*viewModel_));
}

void QRVNRCMidiEditView::endEditing() {
    // The edit has to reach the controller before the Back press does, so that it is handled while
    // the page is still being edited.
    saveChanges();
    if (controller_)
        controller_->editingBackButtonPressed();
}

void QRVNRCMidiEditView::removeMapping() {
    if (controller_)
        controller_->editingRemoveButtonPressed();
}

// The stored model is left untouched here. The page holds the direct controller weakly, so once
// that is gone the choice is dropped.
void QRVNRCMidiEditView::mappingEditViewInputTypeChanged(std::uint8_t inputType) {
    if (!viewModel_)
        return;
    if (auto direct = controllerDirect_.lock())
        direct->recreateMappingForAddress(viewModel_->address, inputType);
}

// Ends in the same controller call as the header's Remove, but only once a model has been loaded.
void QRVNRCMidiEditView::mappingEditDuplicatesViewHandleDeleteThisMapping() {
    if (viewModel_ && controller_)
        controller_->editingRemoveButtonPressed();
}

void QRVNRCMidiEditView::mappingEditDuplicatesViewHandleDeleteOtherMappings() {
    if (viewModel_ && controller_)
        controller_->editingRemoveDuplicatesPressed();
}

void QRVNRCMidiEditView::layOut() {
    editHeader_->setGeometry(0, 0, width(), QRVNRCMidiEditHeaderView::kHeight);
    // A page lower than the header gives the list a height of zero instead of a negative one.
    scrollView_->setGeometry(0, QRVNRCMidiEditHeaderView::kHeight, width(),
                             std::max(0, height() - QRVNRCMidiEditHeaderView::kHeight));
}

void QRVNRCMidiEditView::resizeEvent(QResizeEvent*) { layOut(); }

void QRVNRCMidiEditView::paintEvent(QPaintEvent* event) {
    if (!theme_)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), theme_->panelBackground());
}
