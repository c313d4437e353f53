#pragma once
// The range row of the mapping editor: "Min" and "Max" in percent of the control's range. A field the user
// left alone gives back the fraction it was given; a changed one the typed whole number, clamped to 0 to
// 100. Min and Max are not ordered against each other. Without a destination range the row changes
// nothing either way. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditControlView.h"
#include "remote_ui/midi/QRVNRCMidiRowView.h"

#include "foundation/views/QRVNWeakDelegate.h"

class QRVNRCMMidiEditTransformNumberRangeView : public QRVNRCMidiRowView, public QRVNRCMidiEditTransformControlView {
public:
    QRVNRCMMidiEditTransformNumberRangeView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                            QRVNRCMidiEditControlViewDelegate* delegate, QWidget* parent = nullptr);

    QRVNRCMidiEditControlViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNRCMidiEditControlViewDelegate* delegate) { delegate_ = delegate; }
    QRVNRCTextField* minField() const { return minField_; }
    QRVNRCTextField* maxField() const { return maxField_; }

    void applyViewModel(const QRVNRCMidiEditViewModelTransforms& model) override;
    void updateViewModel(QRVNRCMidiEditViewModelTransforms& model) const override;
    QWidget* firstFieldView() const override { return minField_; }
    void setLastFieldNextKeyView(QWidget* view) override;

private:
    struct Shown {
        double percent = 0;
        QString text;
    };
    double percentOf(const QRVNRCTextField* field, const Shown& shown) const;

    QRVNWeakDelegate<QRVNRCMidiEditControlViewDelegate> delegate_;
    QRVNRCTextField* minField_ = nullptr;
    QRVNRCTextField* maxField_ = nullptr;
    Shown shownMin_;
    Shown shownMax_;
};
