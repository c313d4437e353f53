/*
 * Stacks the title bar, rule and navigation view by hand, without a layout, and paints the frame
 * around them. One placement routine serves construction, the arrival of the navigation view and
 * resizing, so it accepts children that do not exist yet. Painting is clipped to the rounded
 * outline and draws the border only when the dirty area comes near an edge.
 */
#include "remote_ui/rc/QRVNRCPopupView.h"

#include "foundation/utils/QRVNColor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

QRVNRCPopupView::QRVNRCPopupView(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    titleBar_ = QRVNSetupView::create<QRVNTitleBarView>(this);
    titleBar_->setMinEnabled(false);
    titleBar_->setZoomEnabled(false);
    titleBar_->setTitle(QStringLiteral("Remote Control"));
    horizontalRule_ = new QRVNRCHorizontalRule(theme_, this);
    placeSubviews();
}

void QRVNRCPopupView::addNavView(QWidget* view) {
    if (!view)
        return;
    navView_ = view;
    view->setParent(this);
    view->show();
    // Adding a child triggers no resize of this view, so the new one must be placed here.
    placeSubviews();
}

void QRVNRCPopupView::setTitle(const QString& title) {
    if (titleBar_)
        titleBar_->setTitle(title);
}

void QRVNRCPopupView::resizeEvent(QResizeEvent*) {
    placeSubviews();
}

// At 400 by 300 the rule is 398 wide from x = 1, and the navigation view is 396 wide and ends at y
// = 298. The max() calls keep sizes from going negative when the view is very small.
void QRVNRCPopupView::placeSubviews() {
    const int w = width();
    if (titleBar_)
        titleBar_->setGeometry(0, 0, w, kTitleBarHeight);
    const int ruleTop = kTitleBarHeight;
    if (horizontalRule_)
        horizontalRule_->setGeometry(1, ruleTop, std::max(0, w - 2), QRVNRCHorizontalRule::kHeight);
    const int navTop = ruleTop + QRVNRCHorizontalRule::kHeight;
    if (navView_)
        navView_->setGeometry(2, navTop, std::max(0, w - 4), std::max(0, height() - 2 - navTop));
}

void QRVNRCPopupView::paintEvent(QPaintEvent* event) {
    if (!theme_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, 4, 4);
    p.setClipPath(clip);
    p.fillRect(event->rect(), theme_->panelBackground());

    const QRect inner = rect().adjusted(4, 4, -4, -4);
    if (inner.contains(event->region().boundingRect()))
        return;   // no border strip to redraw
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QRVNColor::darken(theme_->panelBackgroundColor, 0.3), 1));
    // The half-point inset centres a 1-point pen on the outermost pixel row; the inner line sits
    // one point further in, with its radius reduced from 4 to 3 to stay parallel.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(QRVNColor::lighten(theme_->panelBackgroundColor, 0.1), 1));
    p.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
}
