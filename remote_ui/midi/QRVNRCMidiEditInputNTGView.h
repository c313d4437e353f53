#pragma once
// The note-to-gate row of the mapping editor: "Channel" (1 to 16) and "Note & Octave", two popups (the
// note names, listed A to G# by title; the octaves 0 to 10 by number). A finished channel edit or a pick
// that changed a popup's selection tells the delegate once. The popups draw with copies of the button
// theme, so other buttons keep their look. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditControlView.h"
#include "remote_ui/midi/QRVNRCMidiRowView.h"

#include "foundation/views/QRVNWeakDelegate.h"
#include "widgets/button/QRVNButtonDelegate.h"
#include "widgets/button/QRVNPopupMenuButton.h"

#include <QStringList>

// The twelve note names, C first; a name's index is its note index.
const QStringList& QRVNRCMidiNoteNames();

class QRVNRCMidiEditInputNTGView : public QRVNRCMidiRowView, public QRVNRCMidiEditInputControlView, public QRVNButtonDelegate {
public:
    QRVNRCMidiEditInputNTGView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                               QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent = nullptr);

    QRVNRCMidiEditControlViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNRCMidiEditControlViewDelegate* delegate) { delegate_ = delegate; }
    QRVNRCTextField* channelField() const { return channelField_; }
    QRVNPopupMenuButton* noteButton() const { return noteButton_; }
    QRVNPopupMenuButton* octaveButton() const { return octaveButton_; }

    void applyViewModel(const QRVNRCMidiEditViewModelInput& model) override;
    void updateViewModel(QRVNRCMidiEditViewModelInput& model) const override;
    QWidget* firstFieldView() const override { return channelField_; }
    void setLastFieldNextKeyView(QWidget* view) override;

    // Either popup's selection changed by the user.
    void notePickerHandler();
    void buttonClicked(QRVNButtonSimple*) override { notePickerHandler(); }

private:
    QRVNWeakDelegate<QRVNRCMidiEditControlViewDelegate> delegate_;
    QRVNRCTextField* channelField_ = nullptr;
    QRVNPopupMenuButton* noteButton_ = nullptr;
    QRVNPopupMenuButton* octaveButton_ = nullptr;
};
