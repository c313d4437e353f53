/*
 * Centres windows on their screen and fades them in or out by animating their opacity.
 */
#include "foundation/extensions/QRVNWindowExtensions.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void QRVNWindowExtensions::centerExactly(QWidget* window) {
    if (!window)
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame size is used because move() places the frame too. On an area 1920 wide starting at
    // 0, a frame of 800 lands at x 560.
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

namespace {
void animateOpacity(QWidget* window, qreal to) {
    // With no start value set, the fade begins at the window's current opacity.
    auto* animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(QRVNWindowExtensions::kFadeMilliseconds);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

void QRVNWindowExtensions::fadeInAndMakeKeyAndOrderFront(QWidget* window, bool makeKeyAndOrderFront) {
    if (!window)
        return;
    // Made transparent before showing, so the window does not flash at full opacity.
    window->setWindowOpacity(0);
    if (makeKeyAndOrderFront) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    animateOpacity(window, 1);
}

void QRVNWindowExtensions::fadeOutAndOrderOut(QWidget* window, bool orderOut) {
    if (!window)
        return;
    if (orderOut) {
        QPointer<QWidget> guard(window);
        // Hiding waits 100 ms beyond the fade's duration, so the animation can finish first.
        QTimer::singleShot(kFadeMilliseconds + 100, window, [guard] {
            if (guard)
                guard->hide();
        });
    }
    animateOpacity(window, 0);
}
