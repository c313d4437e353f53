#pragma once
// One of the three window buttons at the left of a custom title bar: close, minimise or zoom, drawn by
// us (the desktop has no standard ones to borrow). A round light, coloured while its window is active or
// while the pointer is over its group, grey otherwise and when disabled; it shows its symbol (x, minus,
// the two zoom arrows) while the group it belongs to says the pointer is over the group, so all three show
// together. A click acts on the window the button is in: close it, minimise it, or zoom it (maximise, or
// back to its normal size when maximised). GUI thread.

#include <QAbstractButton>

#include <functional>

class QRVNWindowButton : public QAbstractButton {
public:
    enum class Kind { Close, Minimize, Zoom };

    // Diameter of the light and the side of the button, in points.
    static constexpr int kDiameter = 12;
    static constexpr int kSide = 14;

    explicit QRVNWindowButton(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // Asked on every paint: whether the pointer is over the button's group (none: over this button).
    void setMouseInGroup(std::function<bool()> mouseInGroup) { mouseInGroup_ = std::move(mouseInGroup); }
    bool showsSymbol() const;

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void actOnWindow();
    QColor lightColor() const;

    Kind kind_;
    std::function<bool()> mouseInGroup_;
    bool hovered_ = false;
};
