#pragma once
// A scroll view whose scrollers float over the content: the content fills the whole view and two
// QRVNScroller bars (15 points thick, at the right and bottom edges) are drawn over it, each shown only
// while there is something to scroll that way. No frame and no background of its own. The bars follow the
// area's own scroll position both ways: a wheel over the content moves them, dragging them scrolls.
// GUI thread.

#include "foundation/utils/QRVNClock.h"
#include "foundation/views/QRVNScroller.h"

#include <QColor>
#include <QPointer>
#include <QScrollArea>

#include <memory>

class QRVNScrollView : public QScrollArea {
public:
    explicit QRVNScrollView(QWidget* parent = nullptr);

    QRVNScroller* verticalScroller() const { return vertical_; }
    QRVNScroller* horizontalScroller() const { return horizontal_; }

    QColor scrollerColor() const { return scrollerColor_; }   // invalid (none) unless set
    // Stores the colour and passes it to both scrollers (which ignore none).
    void setScrollerColor(const QColor& color);
    // Both scrollers' fade timers read this clock.
    void setClock(const std::shared_ptr<QRVNClock>& clock);

    // Places the content over the whole view and the scrollers over it.
    void tile();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QScrollBar* area, QRVNScroller* scroller);

    QPointer<QRVNScroller> vertical_;
    QPointer<QRVNScroller> horizontal_;
    QColor scrollerColor_;
};
