/*
 * Stacks child widgets by measuring their heights, asking QRVNStackLayout for frames and applying
 * them in list order. Changes to the list, padding or spacing only raise needsLayout_ and post one
 * LayoutRequest; event() then runs layoutChildren, as do a width change and layoutIfNeeded. The
 * list holds guarded pointers, so entries can turn null between passes and are purged before use.
 */
#include "foundation/views/QRVNLinearLayoutView.h"

#include "foundation/views/QRVNStackLayout.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QResizeEvent>

#include <cmath>
#include <vector>

QRVNLinearLayoutView::QRVNLinearLayoutView(QWidget* parent) : QRVNSetupView(parent) {}

void QRVNLinearLayoutView::setup()
{
    childViews_.clear();
    padding_ = {};
    spacing_ = 0.0;
}

QList<QWidget*> QRVNLinearLayoutView::childViews() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& child : childViews_)
        if (child)
            views << child.data();
    return views;
}

void QRVNLinearLayoutView::setPadding(const QRVNEdgeInsets& padding)
{
    if (padding == padding_)
        return;
    padding_ = padding;
    setNeedsLayout();
}

void QRVNLinearLayoutView::setSpacing(double spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    setNeedsLayout();
}

void QRVNLinearLayoutView::addView(QWidget* view, qsizetype index)
{
    if (!view || view == this)
        return;
    forgetDestroyedChildren();
    // Adding a child again moves it, and the index counts after its removal: in A, B, C, adding A
    // at 2 gives B, C, A.
    if (childViews().contains(view))
        removeView(view);
    view->setParent(this);
    childViews_.insert(std::min(std::max<qsizetype>(index, 0), childViews_.size()), view);
    view->show();
    setNeedsLayout();
}

void QRVNLinearLayoutView::addView(QWidget* view)
{
    addView(view, childViews_.size());
}

void QRVNLinearLayoutView::removeView(QWidget* view)
{
    if (!view)
        return;
    const qsizetype at = childViews_.indexOf(view);
    if (at < 0)
        return;
    // The entry leaves the list before the parent changes, so the ChildRemoved event that
    // setParent triggers finds nothing more to drop.
    childViews_.removeAt(at);
    view->hide();
    view->setParent(nullptr);
    setNeedsLayout();
}

void QRVNLinearLayoutView::removeAllViews()
{
    const QList<QWidget*> views = childViews();
    childViews_.clear();
    for (QWidget* view : views) {
        view->hide();
        view->setParent(nullptr);
    }
    setNeedsLayout();
}

void QRVNLinearLayoutView::setNeedsLayout()
{
    // Several changes before the event loop comes round share one posted event; layoutChildren
    // clears the flag.
    if (needsLayout_)
        return;
    needsLayout_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void QRVNLinearLayoutView::layoutIfNeeded()
{
    if (needsLayout_)
        layoutChildren();
}

bool QRVNLinearLayoutView::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Our own request, or a child whose size hint changed.
        layoutChildren();
        return true;
    }
    return QRVNSetupView::event(event);
}

void QRVNLinearLayoutView::resizeEvent(QResizeEvent* event)
{
    QRVNSetupView::resizeEvent(event);
    // Frames depend on the width alone, so a change of height, such as one caused by
    // setMinimumHeight, needs no new pass.
    if (event->size().width() != event->oldSize().width())
        layoutChildren();
}

void QRVNLinearLayoutView::childEvent(QChildEvent* event)
{
    QRVNSetupView::childEvent(event);
    // A child deleted or given another parent elsewhere leaves the stack.
    if (event->type() != QEvent::ChildRemoved)
        return;
    const QObject* gone = event->child();
    // A child being destroyed may already have cleared its guarded pointer, hence the null test;
    // one merely given another parent is matched by address.
    const auto removed = childViews_.removeIf([gone](const QPointer<QWidget>& child) {
        return !child || static_cast<const QObject*>(child.data()) == gone;
    });
    if (removed > 0)
        setNeedsLayout();
}

void QRVNLinearLayoutView::forgetDestroyedChildren()
{
    childViews_.removeAll(nullptr);
}

double QRVNLinearLayoutView::heightOf(QWidget* child, int width) const
{
    if (child->minimumHeight() == child->maximumHeight())
        return child->minimumHeight();
    if (child->hasHeightForWidth())
        return child->heightForWidth(width);
    const int hinted = child->sizeHint().height();
    // A widget without a size hint reports -1 and keeps its present height; a hint of 0 is used as
    // it is.
    return hinted >= 0 ? hinted : child->height();
}

void QRVNLinearLayoutView::layoutChildren()
{
    // Setting geometry can send resize events straight back here; the guard stops that recursion.
    if (laying_)
        return;
    laying_ = true;
    // Cleared before the work, so a change made during the pass can post a fresh request.
    needsLayout_ = false;
    forgetDestroyedChildren();
    // Width 200 with 10.4 on each side gives 179.2, rounded to 179; padding wider than the view
    // gives 0.
    const int childWidth = std::max(0, static_cast<int>(std::lround(width() - padding_.left - padding_.right)));
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(childViews_.size()));
    for (const QPointer<QWidget>& child : childViews_)
        heights.push_back(heightOf(child, childWidth));
    const QRVNStackLayout::Result stack = QRVNStackLayout::layout(width(), padding_, spacing_, heights);
    for (qsizetype i = 0; i < childViews_.size(); ++i)
        childViews_[i]->setGeometry(stack.frames[static_cast<std::size_t>(i)].toRect());
    // Rounded up so the last child is not cut off: 120.2 needs 121. Parents are notified only when
    // this value changes, which keeps repeated passes from setting each other off.
    const int needed = static_cast<int>(std::ceil(stack.minimumHeight));
    if (needed != stackHeight_) {
        stackHeight_ = needed;
        setMinimumHeight(needed);
        updateGeometry();
    }
    laying_ = false;
}

QSize QRVNLinearLayoutView::sizeHint() const
{
    return QSize(std::max(0, static_cast<int>(std::ceil(padding_.left + padding_.right))), stackHeight_);
}

QSize QRVNLinearLayoutView::minimumSizeHint() const
{
    return QSize(0, stackHeight_);
}
