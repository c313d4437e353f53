#include "remote_ui/midi/QRVNRCMidiBrowseView.h"

#include "foundation/utils/QRVNColor.h"
#include "foundation/views/QRVNLinearLayoutView.h"
#include "foundation/views/QRVNScrollView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseBorderView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseWelcomeView.h"

#include <QPaintEvent>
#include <QPainter>

QRVNRCMidiBrowseView::QRVNRCMidiBrowseView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    setGeometry(frame);
    // In this order, so that the border lies over the list and the welcome view.
    createWelcomeView();
    createScrollView();
    createBorderView();
    updateContentViewConstraints();
    showWelcomeView();
}

QRVNRCMidiBrowseView::~QRVNRCMidiBrowseView() = default;

void QRVNRCMidiBrowseView::createWelcomeView() {
    welcomeView_ = new QRVNRCMidiBrowseWelcomeView(QRect(), theme_, this);
}

void QRVNRCMidiBrowseView::createScrollView() {
    scrollView_ = new QRVNScrollView(this);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setWidgetResizable(true);
    updateScrollerColor();
    auto* list = QRVNSetupView::create<QRVNLinearLayoutView>();
    list->setSpacing(0);
    list->setPadding({2, 4, 2, 4});
    // Resizable: the list is as wide as the visible area and at least as tall, growing and scrolling when
    // its rows need more.
    scrollView_->setWidget(list);
    // The page's recessed ground shows through the list (a scroll area fills its content by default).
    list->setAutoFillBackground(false);
    scrollView_->viewport()->setAutoFillBackground(false);
    nodeContainer_ = list;
}

void QRVNRCMidiBrowseView::createBorderView() {
    borderView_ = new QRVNRCMidiBrowseBorderView(QRect(), theme_, this);
}

void QRVNRCMidiBrowseView::setHeaderView(QWidget* header) {
    // The old header leaves the page at once and is freed once the event loop comes round (a pick in
    // its popup may still be on the stack).
    if (headerView_ && headerView_ != header) {
        headerView_->hide();
        headerView_->setParent(nullptr);
        headerView_->deleteLater();
    }
    headerView_ = header;
    if (header) {
        header->setParent(this);
        header->show();
    }
    updateContentViewConstraints();
}

void QRVNRCMidiBrowseView::addTargetView(QWidget* row) { nodeContainer_->addView(row); }

void QRVNRCMidiBrowseView::removeAllTargetViews() {
    // The rows leave the list at once and are freed once the event loop comes round: the click that
    // changed the browsed collection may still be running in one of them.
    const QList<QWidget*> rows = nodeContainer_->childViews();
    nodeContainer_->removeAllViews();
    for (QWidget* row : rows)
        row->deleteLater();
}

void QRVNRCMidiBrowseView::showWelcomeView() {
    welcomeView_->show();
    scrollView_->hide();
}

void QRVNRCMidiBrowseView::hideWelcomeView() {
    welcomeView_->hide();
    scrollView_->show();
}

void QRVNRCMidiBrowseView::updateContentViewConstraints() {
    if (headerView_) {
        const int height = std::max(headerView_->sizeHint().height(), 0);
        headerView_->setGeometry(0, 0, width(), height);
    }
    updateContentViewConstraintsForView(scrollView_, kListInset);
    updateContentViewConstraintsForView(welcomeView_, kWelcomeInset);
    updateContentViewConstraintsForView(borderView_, kBorderInset);
    borderView_->raise();
}

void QRVNRCMidiBrowseView::updateContentViewConstraintsForView(QWidget* view, int inset) {
    const int top = (headerView_ ? headerView_->geometry().bottom() + 1 : 0) + inset;
    view->setGeometry(inset, top, std::max(0, width() - 2 * inset), std::max(0, height() - inset - top));
}

void QRVNRCMidiBrowseView::updateScrollerColor() {
    if (theme_)
        scrollView_->setScrollerColor(QRVNColor::transparentize(theme_->selectedColor, 0.2));
}

void QRVNRCMidiBrowseView::paintEvent(QPaintEvent* event) {
    if (!theme_)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), theme_->panelRecessedColor);
}

void QRVNRCMidiBrowseView::resizeEvent(QResizeEvent*) { updateContentViewConstraints(); }
