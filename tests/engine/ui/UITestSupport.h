#pragma once
// What the rack view tests share: real mouse events sent through the application (so a mouse loop sees
// them), a drag that returns when the loop is over, a hand-moved clock, and the application's theme names.

#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNClock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui_test {

inline void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

struct Move {
    double up;  // points above the press
    Qt::KeyboardModifiers modifiers = {};
};

// Presses at `at`, moves as told, releases with the release modifiers; returns when the drag is over.
inline void drag(QWidget* w, QPointF at, std::vector<Move> moves, Qt::KeyboardModifiers releaseModifiers = {},
                 Qt::KeyboardModifiers pressModifiers = {}, std::function<void()> midway = {}) {
    QTimer::singleShot(0, w, [w, at, moves, releaseModifiers, midway] {
        for (const Move& m : moves) {
            send(w, QEvent::MouseMove, at - QPointF(0, m.up), Qt::LeftButton, m.modifiers);
        }
        if (midway) {
            midway();
        }
        const QPointF end = moves.empty() ? at : at - QPointF(0, moves.back().up);
        send(w, QEvent::MouseButtonRelease, end, Qt::NoButton, releaseModifiers);
    });
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, pressModifiers);
}

// A clock the test moves by hand.
struct HandClock {
    std::shared_ptr<std::uint64_t> nanos = std::make_shared<std::uint64_t>(1'000'000'000);
    std::shared_ptr<QRVNClock> clock = std::make_shared<QRVNClock>([n = nanos] { return *n; }, 1.0);
    void advance(double seconds) { *nanos += std::uint64_t(seconds * 1e9); }
};

// The names the application registers at start-up, with its values.
inline void registerApplicationColours() {
    addHZXThemeColor(kHZXThemePanelBackgroundColor, 0.12, 0.12, 0.13);
    addHZXThemeColor(kHZXThemePanelTextColor, 0.37, 0.35, 0.35);
    addHZXThemeColor(kHZXThemeButtonTextColor, 0.39, 0.38, 0.37);
    addHZXThemeColor(kHZXThemeButtonTextHighlightColor, 0.13, 0.13, 0.14);
    addHZXThemeColor(kHZXThemeButtonBackgroundColor, 0.18, 0.18, 0.19);
    addHZXThemeColor(kHZXThemeButtonBackgroundHighlightColor, 0.79, 0.79, 0.79);
    HZXTheme::addColor(HZXTheme::brush(kHZXThemeButtonBackgroundColor), kHZXThemeRimColor);
    addHZXThemeColor(kHZXThemeGutterColor, 0, 0, 0);
}

}  // namespace ui_test
