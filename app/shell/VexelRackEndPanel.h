#pragma once
// One rack-end cheek: a narrow frameless tool window against the left or right end of the synth window,
// 30 points wide and 14 taller than the window (7 above, 7 below), 5 points of it behind the window. It
// draws the cheek and drags the synth window (the cheeks follow). GUI thread.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class VexelRackEndPanel : public QWidget {
public:
    static constexpr int kWidth = 30;
    static constexpr int kOverlap = 5;
    static constexpr int kOverhang = 7;

    // Made for the synth window, placed against its side.
    static VexelRackEndPanel* panelWithParent(QWidget* synthWindow, bool rightSide);
    // The cheek's frame for a synth window frame (a missing window counts as a zero frame).
    static QRect frameRectForParent(const QWidget* synthWindow, bool rightSide);
    static QRect frameRectForFrame(const QRect& parentFrame, bool rightSide);
    void alignPanelWithParent();

    bool isRight() const { return isRight_; }
    QWidget* vexelWindow() const { return vexelWindow_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    VexelRackEndPanel(QWidget* synthWindow, bool rightSide);

    bool isRight_ = false;
    QPointer<QWidget> vexelWindow_;
    QPoint mouseStartingLocation_;
    QPoint windowStartingLocation_;
};
