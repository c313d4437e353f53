#pragma once
// The rounded frame ring over the snapshot pad's edge: masks the pad's square corners with the panel
// background and strokes the rim and gutter lines. Transparent to the mouse: presses reach the pad
// beneath. Main thread.
#include <QPainterPath>
#include <QWidget>

class HZXSnapshotPadBorderView : public QWidget {
public:
    explicit HZXSnapshotPadBorderView(QWidget* parent = nullptr);
    double cornerRadius() const { return cornerRadius_; }
    // The bounds inset by `inset` on every side, rounded with radius cornerRadius - inset.
    QPainterPath insetRoundedRect(double inset) const;
    static QColor getPanelBackground();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_ = 8.5;
};
