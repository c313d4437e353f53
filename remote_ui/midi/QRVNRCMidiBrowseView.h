#pragma once
// The MIDI browse page: the sources header at the top, below it either the welcome view or the scrolling
// list of target rows of the browsed collection, with the rounded border drawn over that area. Filled by
// the MIDI view gateway on the presenters' orders; the parts are owned by the view hierarchy and only
// referred to here. GUI thread.

#include "foundation/views/QRVNLinearLayoutView.h"
#include "foundation/views/QRVNScrollView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseBorderView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseWelcomeView.h"
#include "remote_ui/rc/QRVNRCTheme.h"

#include <QPointer>
#include <QWidget>

class QRVNRCMidiBrowseView : public QWidget {
public:
    static constexpr int kListInset = 6;
    static constexpr int kWelcomeInset = 6;
    static constexpr int kBorderInset = 0;

    QRVNRCMidiBrowseView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);
    ~QRVNRCMidiBrowseView() override;

    const std::shared_ptr<QRVNRCTheme>& theme() const { return theme_; }
    QWidget* headerView() const { return headerView_; }
    QRVNScrollView* scrollView() const { return scrollView_; }
    QRVNLinearLayoutView* nodeContainer() const { return nodeContainer_; }
    QRVNRCMidiBrowseWelcomeView* welcomeView() const { return welcomeView_; }
    QRVNRCMidiBrowseBorderView* borderView() const { return borderView_; }

    // Replaces the header (the old one leaves the page and is freed) and pins the new one to the top, left and right.
    void setHeaderView(QWidget* header);
    // Appends a row to the list; rows stack top-down in the order added.
    void addTargetView(QWidget* row);
    // Every row leaves the list and is freed.
    void removeAllTargetViews();
    void showWelcomeView();
    void hideWelcomeView();
    // Places the list, the welcome view and the border below the header (or over the whole view).
    void updateContentViewConstraints();
    void updateScrollerColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createWelcomeView();
    void createScrollView();
    void createBorderView();
    void updateContentViewConstraintsForView(QWidget* view, int inset);

    std::shared_ptr<QRVNRCTheme> theme_;
    QPointer<QWidget> headerView_;
    QPointer<QRVNScrollView> scrollView_;
    QPointer<QRVNLinearLayoutView> nodeContainer_;
    QPointer<QRVNRCMidiBrowseWelcomeView> welcomeView_;
    QPointer<QRVNRCMidiBrowseBorderView> borderView_;
};
