/*
 * Edits a channel and a controller number in two text fields. The owner fills them through
 * applyViewModel and reads them through updateViewModel; in between, a finished edit only notifies
 * the delegate and carries no value.
 */
#include "remote_ui/midi/QRVNRCMidiEditInputCCView.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"

QRVNRCMidiEditInputCCView::QRVNRCMidiEditInputCCView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                     QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent)
    : QRVNRCMidiRowView(frame, std::move(theme), parent), delegate_(delegate) {
    // The accessor is needed because the theme parameter was already moved into the base class.
    channelField_ = QRVNRCMidiCreateChannelField(this->theme());
    controllerField_ = QRVNRCMidiCreateSecondTextField(this->theme(), 3);
    for (QRVNRCTextField* field : {channelField_, controllerField_})
        QObject::connect(field, &QLineEdit::editingFinished, this, [this] {
            if (auto* d = delegate_.get())
                d->controlViewEditingComplete();
        });
    addRowWithTitle(QStringLiteral("Channel"), channelField_);
    addRowWithTitle(QStringLiteral("Controller"), controllerField_);
    QWidget::setTabOrder(channelField_, controllerField_);
}

void QRVNRCMidiEditInputCCView::applyViewModel(const QRVNRCMidiEditViewModelInput& model) {
    channelField_->setText(QString::number(model.channel));
    controllerField_->setText(QString::number(model.controller));
}

void QRVNRCMidiEditInputCCView::updateViewModel(QRVNRCMidiEditViewModelInput& model) const {
    // Typed numbers are clamped only here, so a field can show an out-of-range value until a model
    // is applied again. Other members of the model are left as they were.
    model.channel = QRVNRCMidiClampChannel(QRVNRCMidiFieldIntegerValue(channelField_));
    model.controller = QRVNRCMidiClampCC(QRVNRCMidiFieldIntegerValue(controllerField_));
}

void QRVNRCMidiEditInputCCView::setLastFieldNextKeyView(QWidget* view) {
    // The controller is last in the tab order set by the constructor, so the link out of this row
    // starts there.
    linkNextKeyView(controllerField_, view);
}
