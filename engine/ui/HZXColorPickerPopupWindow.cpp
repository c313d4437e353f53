/*
 * Shows a fixed-size popup centred on a point and hides it when activation is lost. The activates_
 * flag decides both whether showing takes activation and whether losing it hides the window.
 */
#include "engine/ui/HZXColorPickerPopupWindow.h"

#include <QApplication>
#include <QEvent>

HZXColorPickerPopupWindow::HZXColorPickerPopupWindow(QSize size, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), size_(size) {
    // The shadow is the compositor's own for tool windows.
    setFixedSize(size);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) hide();
    });
}

void HZXColorPickerPopupWindow::showAtPoint(QPoint screenPoint) {
    if (isVisible()) return;
    // A 200 by 150 popup asked for at (500, 400) gets its top left corner at (400, 325).
    move(screenPoint.x() - size_.width() / 2, screenPoint.y() - size_.height() / 2);
    update();
    show();
    raise();
    if (activates_) activateWindow();
}

void HZXColorPickerPopupWindow::setActivates(bool activates) {
    activates_ = activates;
    // Qt reads this attribute when the window is shown, so set it before showAtPoint.
    setAttribute(Qt::WA_ShowWithoutActivating, !activates);
}

void HZXColorPickerPopupWindow::hide() { QWidget::hide(); }

bool HZXColorPickerPopupWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && activates_ && isVisible()) {
        hide();
    }
    return QWidget::event(event);
}
