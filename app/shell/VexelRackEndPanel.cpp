/*
 * Places, paints and drags one cheek beside the synth window. All placement goes through
 * frameRectForFrame, which works on plain rectangles, and alignPanelWithParent applies its result.
 * Dragging moves only the synth window; the cheek itself changes place when alignPanelWithParent
 * is called again. The window is held by a QPointer, so a cheek that outlives it ignores drags.
 */
#include "app/shell/VexelRackEndPanel.h"

#include <QMouseEvent>
#include <QWindow>
#include <QPainter>
#include <QPainterPath>

// The Qt parent is null, so the synth window does not delete the cheek; whoever made it must.
VexelRackEndPanel::VexelRackEndPanel(QWidget* synthWindow, bool rightSide)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), isRight_(rightSide),
      vexelWindow_(synthWindow) {
    // Lets the cut corners of the inner strip, which paintEvent leaves unpainted, show what lies
    // behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(rightSide ? QStringLiteral("rackEndRight") : QStringLiteral("rackEndLeft"));
}

VexelRackEndPanel* VexelRackEndPanel::panelWithParent(QWidget* synthWindow, bool rightSide) {
    auto* panel = new VexelRackEndPanel(synthWindow, rightSide);
    panel->alignPanelWithParent();
    // Forces the native window to exist; before that windowHandle() is null and the transient
    // parent below would not be set.
    panel->winId();
    if (synthWindow && synthWindow->windowHandle() && panel->windowHandle())
        panel->windowHandle()->setTransientParent(synthWindow->windowHandle());
    return panel;
}

// For a window at (100, 50) of 800 x 600, the right cheek starts at x 100 + 800 - 5 = 895 and the
// left at 100 - 25 = 75; both start at y 43 and are 614 high.
QRect VexelRackEndPanel::frameRectForFrame(const QRect& p, bool rightSide) {
    // Screen coordinates with y down: 7 above and 7 below the window.
    const int x = rightSide ? p.x() + p.width() - kOverlap : p.x() - (kWidth - kOverlap);
    return QRect(x, p.y() - kOverhang, kWidth, p.height() + 2 * kOverhang);
}

QRect VexelRackEndPanel::frameRectForParent(const QWidget* synthWindow, bool rightSide) {
    return frameRectForFrame(synthWindow ? synthWindow->frameGeometry() : QRect(), rightSide);
}

void VexelRackEndPanel::alignPanelWithParent() {
    setGeometry(frameRectForParent(vexelWindow_, isRight_));
    update();
}

void VexelRackEndPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = rect();
    const double w = b.width();
    const double h = b.height();
    // The body lies away from the inner edge (the edge towards the synth window).
    const QRectF body = isRight_ ? QRectF(8, 0, w - 8, h) : QRectF(0, 0, w - 8, h);
    p.fillRect(body, QColor::fromRgbF(0.93f, 0.90f, 0.87f));
    const QRectF outer = isRight_ ? QRectF(w - 4, 0, 4, h) : QRectF(0, 0, 4, h);
    p.fillRect(outer, QColor::fromRgbF(0.88f, 0.84f, 0.80f));
    const QRectF strip = isRight_ ? QRectF(0, 0, 8, h) : QRectF(w - 8, 0, 8, h);
    QPainterPath clip;
    const double x = strip.x(), y = strip.y(), sw = strip.width(), sh = strip.height();
    // The strip is 8 wide and so are the cuts, so each inner corner becomes one diagonal from (8,
    // 0) to (0, 8). The left cheek mirrors this.
    if (isRight_) {
        clip.moveTo(x + sw, y);
        clip.lineTo(x + sw, y + sh);
        clip.lineTo(x + 8, y + sh);
        clip.lineTo(x, y + sh - 8);
        clip.lineTo(x, y + 8);
        clip.lineTo(x + 8, y);
    } else {
        clip.moveTo(x, y);
        clip.lineTo(x, y + sh);
        clip.lineTo(x + sw - 8, y + sh);
        clip.lineTo(x + sw, y + sh - 8);
        clip.lineTo(x + sw, y + 8);
        clip.lineTo(x + sw - 8, y);
    }
    clip.closeSubpath();
    // The clip stays in force for later drawing, so the body and outer edge are filled before it.
    p.setClipPath(clip);
    p.fillRect(strip, QColor::fromRgbF(0.73f, 0.69f, 0.67f));
}

void VexelRackEndPanel::mousePressEvent(QMouseEvent* event) {
    // Screen coordinates, since positions relative to the cheek would shift as it follows the
    // window.
    mouseStartingLocation_ = event->globalPosition().toPoint();
    windowStartingLocation_ = vexelWindow_ ? vexelWindow_->pos() : QPoint();
}

void VexelRackEndPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!vexelWindow_ || !(event->buttons() & Qt::LeftButton)) return;
    // The offset is taken from the press, not from the last move, so no error adds up: a press at
    // (500, 300) dragged to (520, 290) moves a window from (100, 50) to (120, 40).
    vexelWindow_->move(windowStartingLocation_ + (event->globalPosition().toPoint() - mouseStartingLocation_));
}
