#pragma once
// The editor's 40-point header: "Back" at the left, the control's title with its mappedness in the middle,
// "Remove" at the right (enabled only while mapped), a rule along the bottom. The title shows the mapped
// colour when mapped, else the selected colour, and the info colour for a duplicate. Both buttons draw
// with one copy of the button theme. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEditHeaderTitleView.h"
#include "remote_ui/midi/QRVNRCMidiEditProtocols.h"
#include "remote_ui/rc/QRVNRCHorizontalRule.h"
#include "widgets/button/QRVNButtonSimple.h"

#include "foundation/views/QRVNWeakDelegate.h"

class QRVNRCMidiEditHeaderView : public QWidget, public QRVNButtonDelegate {
public:
    static constexpr int kHeight = 40;

    QRVNRCMidiEditHeaderView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    QRVNRCMidiEditHeaderViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNRCMidiEditHeaderViewDelegate* delegate) { delegate_ = delegate; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    bool mapped() const { return mapped_; }
    void setMapped(bool mapped);
    bool infoHighlight() const { return infoHighlight_; }
    void setInfoHighlight(bool info);
    QRVNRCMidiEditHeaderTitleView* titleView() const { return titleView_; }
    QRVNButtonSimple* backButton() const { return backButton_; }
    QRVNButtonSimple* removeButton() const { return removeButton_; }
    QRVNRCHorizontalRule* rule() const { return rule_; }

    void buttonClicked(QRVNButtonSimple* button) override;
    QSize sizeHint() const override { return QSize(-1, kHeight); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTitleViewColors();
    void layOut();

    QRVNWeakDelegate<QRVNRCMidiEditHeaderViewDelegate> delegate_;
    QString title_;
    bool mapped_ = false;
    bool infoHighlight_ = false;
    QRVNRCMidiEditHeaderTitleView* titleView_ = nullptr;
    QRVNButtonSimple* backButton_ = nullptr;
    QRVNButtonSimple* removeButton_ = nullptr;
    QRVNRCHorizontalRule* rule_ = nullptr;
};
