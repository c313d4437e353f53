#pragma once
// A vertical stack of child views with padding and spacing (QRVNStackLayout's geometry): children are as
// wide as the view less the side padding, keep their own heights, and the view is at least as tall as the
// stack. Adding, removing, padding and spacing ask for a layout pass, which runs once the event loop comes
// round (or at once through layoutIfNeeded()); a resize and a child's changed size hint lay out again.
// A child's height is its fixed height when it has one, else its height for the stack's width, else its
// size hint's height, else the height it has. GUI thread.

#include "foundation/utils/QRVNEdgeInsets.h"
#include "foundation/views/QRVNSetupView.h"

#include <QList>
#include <QPointer>

class QRVNLinearLayoutView : public QRVNSetupView {
public:
    explicit QRVNLinearLayoutView(QWidget* parent = nullptr);

    // The children in stack order (ones destroyed elsewhere are left out).
    QList<QWidget*> childViews() const;

    QRVNEdgeInsets padding() const { return padding_; }   // all 0 unless set
    void setPadding(const QRVNEdgeInsets& padding);
    double spacing() const { return spacing_; }            // 0 unless set
    void setSpacing(double spacing);

    // None does nothing. The view becomes a child of this one at min(index, count) and is shown.
    void addView(QWidget* view, qsizetype index);
    void addView(QWidget* view);
    // A child (the same object) is taken out of the stack and out of this view (it is left parentless and
    // hidden, owned by the caller); any other view is left alone.
    void removeView(QWidget* view);
    // Every child is taken out as removeView does.
    void removeAllViews();

    // Runs a pending layout pass now.
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void setup() override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void setNeedsLayout();
    void layoutChildren();
    double heightOf(QWidget* child, int width) const;
    void forgetDestroyedChildren();

    QList<QPointer<QWidget>> childViews_;
    QRVNEdgeInsets padding_;
    double spacing_ = 0.0;
    int stackHeight_ = 0;
    bool needsLayout_ = false;
    bool laying_ = false;
};
