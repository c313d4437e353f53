#pragma once
// The popup's content: the title bar (close only; "Remote Control" or the browsed collection's name) 26
// points high, a horizontal rule under it, and the navigation view 2 points inside the edges below. Draws
// the panel's rounded background and its dark outer and light inner border lines (the border only when a
// border strip is to be redrawn). GUI thread.

#include "foundation/views/QRVNTitleBarView.h"
#include "remote_ui/rc/QRVNRCHorizontalRule.h"
#include "remote_ui/rc/QRVNRCTheme.h"

#include <QPointer>
#include <QWidget>

class QRVNRCPopupView : public QWidget {
public:
    static constexpr int kTitleBarHeight = 26;
    QRVNRCPopupView(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    void addNavView(QWidget* view);
    void setTitle(const QString& title);
    QRVNTitleBarView* titleBar() const { return titleBar_; }
    QRVNRCHorizontalRule* horizontalRule() const { return horizontalRule_; }
    QWidget* navView() const { return navView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeSubviews();

    QPointer<QRVNRCHorizontalRule> horizontalRule_;
    QPointer<QWidget> navView_;
    std::shared_ptr<QRVNRCTheme> theme_;
    QPointer<QRVNTitleBarView> titleBar_;
};
