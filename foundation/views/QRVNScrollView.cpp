/*
 * Puts two overlay scroll bars over a QScrollArea whose own bars are switched off but still hold
 * the ranges and the scroll position. follow() ties each overlay bar to its hidden counterpart:
 * range and steps go from the area to the overlay, the value goes both ways. tile() then places
 * the overlays along the right and bottom edges and shows each one only while its range is not
 * empty. It runs again after range changes, resizes, relayouts and content resizes, because the
 * area may by then have moved or covered the bars.
 */
#include "foundation/views/QRVNScrollView.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

QRVNScrollView::QRVNScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    vertical_ = new QRVNScroller(Qt::Vertical, this);
    horizontal_ = new QRVNScroller(Qt::Horizontal, this);
    // Both bars exist before the first follow(), and both have their ranges before tile(), which
    // reads them to decide what to show.
    follow(verticalScrollBar(), vertical_);
    follow(horizontalScrollBar(), horizontal_);
    tile();
}

void QRVNScrollView::follow(QScrollBar* area, QRVNScroller* scroller)
{
    // The signals below report later changes only, so the present state is copied by hand.
    scroller->setRange(area->minimum(), area->maximum());
    scroller->setPageStep(area->pageStep());
    scroller->setSingleStep(area->singleStep());
    // Ranges and page steps come from the area; the value goes both ways (equal values end the echo).
    connect(area, &QScrollBar::rangeChanged, scroller, [this, area, scroller](int min, int max) {
        scroller->setPageStep(area->pageStep());
        scroller->setSingleStep(area->singleStep());
        scroller->setRange(min, max);
        tile();
    });
    // The receiver is the context object of the connection, so the lambda is dropped with it and
    // cannot run on a deleted bar.
    connect(area, &QScrollBar::valueChanged, scroller, [scroller](int value) {
        if (scroller->value() != value)
            scroller->setValue(value);
    });
    connect(scroller, &QScrollBar::valueChanged, area, [area](int value) {
        if (area->value() != value)
            area->setValue(value);
    });
}

void QRVNScrollView::setScrollerColor(const QColor& color)
{
    scrollerColor_ = color;
    for (QRVNScroller* scroller : {vertical_.data(), horizontal_.data()})
        if (scroller)
            scroller->setScrollerColor(color);
}

void QRVNScrollView::setClock(const std::shared_ptr<QRVNClock>& clock)
{
    for (QRVNScroller* scroller : {vertical_.data(), horizontal_.data()})
        if (scroller)
            scroller->setClock(clock);
}

void QRVNScrollView::tile()
{
    // A bar can be missing before the constructor has made both, or after one was deleted from
    // outside.
    if (!vertical_ || !horizontal_)
        return;
    // The area sets its page steps after its ranges: take them over on every pass.
    vertical_->setPageStep(verticalScrollBar()->pageStep());
    vertical_->setSingleStep(verticalScrollBar()->singleStep());
    horizontal_->setPageStep(horizontalScrollBar()->pageStep());
    horizontal_->setSingleStep(horizontalScrollBar()->singleStep());
    const int thickness = QRVNScroller::scrollerWidth();
    const QRect bounds = rect();
    const bool showVertical = vertical_->maximum() > vertical_->minimum();
    const bool showHorizontal = horizontal_->maximum() > horizontal_->minimum();
    // QRect::right() is left + width - 1, hence the + 1. In a view 200 wide and 100 high with both
    // bars shown, the vertical bar gets x = 199 + 1 - 15 = 185 and height 85, and the horizontal
    // one y = 85 and width 185, so they do not overlap in the corner.
    vertical_->setGeometry(bounds.right() + 1 - thickness, bounds.top(), thickness,
                           bounds.height() - (showHorizontal ? thickness : 0));
    horizontal_->setGeometry(bounds.left(), bounds.bottom() + 1 - thickness,
                             bounds.width() - (showVertical ? thickness : 0), thickness);
    vertical_->setVisible(showVertical);
    horizontal_->setVisible(showHorizontal);
    vertical_->raise();
    horizontal_->raise();
}

void QRVNScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    tile();
}

bool QRVNScrollView::event(QEvent* event)
{
    const bool handled = QScrollArea::event(event);
    // The area lays its children out again on these; the scrollers go back over the content.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::StyleChange)
        tile();
    return handled;
}

bool QRVNScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // The base goes first: it works out the scroll ranges from the content's new size, and tile()
    // needs the result.
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The area follows its content's size through this filter; the scrollers follow the area.
    if (watched == widget() && event->type() == QEvent::Resize)
        tile();
    return handled;
}
