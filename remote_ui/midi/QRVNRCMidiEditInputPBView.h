/*
 * Declares an input row with a single text field behind the common input-view interface, so the
 * mapping editor can fill it, read it and link its keyboard focus without knowing its concrete
 * type.
 */
#pragma once
// The pitch-bend row of the mapping editor: "Channel" (1 to 16), clamped when read back; a finished edit
// tells the delegate once. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditControlView.h"
#include "remote_ui/midi/QRVNRCMidiRowView.h"

#include "foundation/views/QRVNWeakDelegate.h"

class QRVNRCMidiEditInputPBView : public QRVNRCMidiRowView, public QRVNRCMidiEditInputControlView {
public:
    QRVNRCMidiEditInputPBView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                              QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent = nullptr);

    QRVNRCMidiEditControlViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNRCMidiEditControlViewDelegate* delegate) { delegate_ = delegate; }
    QRVNRCTextField* channelField() const { return channelField_; }

    void applyViewModel(const QRVNRCMidiEditViewModelInput& model) override;
    void updateViewModel(QRVNRCMidiEditViewModelInput& model) const override;
    // The one field is both first and last, so focus enters and leaves the row through it.
    QWidget* firstFieldView() const override { return channelField_; }
    void setLastFieldNextKeyView(QWidget* view) override;

private:
    // Held weakly: the row does not keep its delegate alive, and its edit handler checks for null
    // before calling.
    QRVNWeakDelegate<QRVNRCMidiEditControlViewDelegate> delegate_;
    QRVNRCTextField* channelField_ = nullptr;
};
