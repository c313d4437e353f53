/*
 * Edits a pitch-bend input, which needs nothing but a channel. The field is filled from the model
 * and read back on request, and a finished edit only tells the delegate that something is ready to
 * be read.
 */
#include "remote_ui/midi/QRVNRCMidiEditInputPBView.h"

#include "remote_ui/midi/QRVNRCMidiValues.h"

QRVNRCMidiEditInputPBView::QRVNRCMidiEditInputPBView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                     QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent)
    : QRVNRCMidiRowView(frame, std::move(theme), parent), delegate_(delegate) {
    channelField_ = QRVNRCMidiCreateChannelField(this->theme());
    QObject::connect(channelField_, &QLineEdit::editingFinished, this, [this] {
        if (auto* d = delegate_.get())
            d->controlViewEditingComplete();
    });
    addRowWithTitle(QStringLiteral("Channel"), channelField_);
}

void QRVNRCMidiEditInputPBView::applyViewModel(const QRVNRCMidiEditViewModelInput& model) {
    channelField_->setText(QString::number(model.channel));
}

void QRVNRCMidiEditInputPBView::updateViewModel(QRVNRCMidiEditViewModelInput& model) const {
    // Clamping happens on reading, so the model gets a valid channel whatever was typed; its other
    // members are not touched.
    model.channel = QRVNRCMidiClampChannel(QRVNRCMidiFieldIntegerValue(channelField_));
}

void QRVNRCMidiEditInputPBView::setLastFieldNextKeyView(QWidget* view) {
    linkNextKeyView(channelField_, view);
}
