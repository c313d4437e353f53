#pragma once
// The synth window: a frameless top-level window (the content draws its own title bar and frame) that
// asks its controller before it closes, tells it when it closes, moves, resizes or is minimised. As the
// engine's main window it takes Tab and Return pressed inside the patch browser's page before the page
// does. Made through QRVNSetupView::create<VexelSynthWindow>(). GUI thread.

#include "engine/ui/browser/HZXWindow.h"

#include <functional>

class VexelSynthWindow : public HZXWindow {
public:
    struct Hooks {
        std::function<bool()> shouldClose;      // true: the window may close
        std::function<void()> willClose;        // the window closes now
        std::function<void()> frameChanged;     // moved or resized while shown
        std::function<void()> willMiniaturize;
    };

    explicit VexelSynthWindow(QWidget* parent = nullptr);
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Closes without asking (the quit command has asked already).
    void closeWithoutAsking();
    bool hasClosed() const { return closed_; }

protected:
    void setup() override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Hooks hooks_;
    bool asked_ = false;
    bool closed_ = false;
};
