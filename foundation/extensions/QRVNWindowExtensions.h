#pragma once
// Window placement and fades. GUI thread.

class QWidget;

class QRVNWindowExtensions {
public:
    // Fade duration in milliseconds; 250 unless set.
    static constexpr int kFadeMilliseconds = 250;

    // Moves the window, keeping its size, to the middle of its screen's available area; nothing without a screen.
    static void centerExactly(QWidget* window);
    // Opacity 0, then (when the flag is set) shown, raised and activated, then animated to opacity 1.
    static void fadeInAndMakeKeyAndOrderFront(QWidget* window, bool makeKeyAndOrderFront);
    // Animated to opacity 0; when the flag is set, hidden 100 ms after the animation ends.
    static void fadeOutAndOrderOut(QWidget* window, bool orderOut);
};
