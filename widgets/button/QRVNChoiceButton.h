#pragma once
// Child buttons stacked on each other, only the selected one visible; each click advances to the next
// child, cyclically, pushes the new index through the "selectedIndex" binding and tells the action and the
// delegate. The press is tracked by the mouse loop; no child receives mouse input itself. A choice button
// without children ignores presses. GUI thread.

#include "foundation/views/QRVNMouseLoop.h"
#include "widgets/button/QRVNButtonContainer.h"

#include <memory>

class QRVNChoiceButton;

class QRVNChoiceButtonDelegate {
public:
    virtual ~QRVNChoiceButtonDelegate() = default;
    virtual void buttonSelectedIndex(QRVNChoiceButton* button, std::uint64_t index) { (void)button, (void)index; }
};

class QRVNChoiceButton : public QRVNButtonContainer, public QRVNMouseLoopDelegate {
public:
    explicit QRVNChoiceButton(QWidget* parent = nullptr);
    ~QRVNChoiceButton() override;

    using QRVNButtonContainer::addButton;
    void addButton(QRVNButtonSimple* button, qsizetype index) override;

    QRVNChoiceButtonDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNChoiceButtonDelegate* delegate) { delegate_ = delegate; }
    QRVNMouseLoop* mouseLoop() const { return mouseLoop_.get(); }
    bool wasInside() const { return wasInside_; }
    void setWasInside(bool inside) { wasInside_ = inside; }

    // The click: the next child, cyclically (nothing when disabled or without children).
    void handleClick(QMouseEvent* event);

    // Mouse loop.
    QWidget* mouseLoopView() override { return this; }
    int implementedMouseLoopOperations() const override;
    void mouseLoopDidBegin(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveKeyDownEvent(QKeyEvent* event, QPointF location) override;

    QSize sizeHint() const override;

protected:
    void setup() override;
    void updateConstraints() override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void delegateSelectedIndex(std::uint64_t index) override;
    void showOnlyChild(std::size_t index) override;

private:
    QRVNButtonSimple* visibleChild() const;
    bool inside(QPointF location) const;

    QRVNWeakDelegate<QRVNChoiceButtonDelegate> delegate_;
    std::unique_ptr<QRVNMouseLoop> mouseLoop_;
    bool wasInside_ = false;
};
