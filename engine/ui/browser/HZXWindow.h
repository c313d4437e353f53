#pragma once
// The application's main window: see-through behind its own chrome, closed through its should-close
// question, and the one place Tab and Return pressed inside the patch browser's page are taken before the
// page sees them: they go to the browse view's key handling (Return opens the selected patch), and Tab,
// which the browse view leaves, is announced by the window (QRVNEventKeyPressed) for the panel switching.
// GUI thread.

#include "foundation/views/QRVNWindow.h"

#include <functional>

class HZXBrowseView;

class HZXWindow : public QRVNWindow {
public:
    explicit HZXWindow(QWidget* parent = nullptr);
    ~HZXWindow() override;

    // Asked before performClose() closes the window; closing goes ahead without one.
    void setShouldClose(std::function<bool()> shouldClose) { shouldClose_ = std::move(shouldClose); }
    void performClose();
    void performMiniaturize();

    // The browse view a widget lies inside, or none.
    static HZXBrowseView* browseViewAncestor(QObject* object);

protected:
    void setup() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> shouldClose_;
};
