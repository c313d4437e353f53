#pragma once
// The "Remote Control" panel: a frameless, translucent tool window that floats over the synth window it is
// given as parent. The Delete key (Backspace, and the PC Delete key) tells the key delegate; every key
// press then goes on to the synth window, so its shortcuts keep working. Closing (the title bar's close
// button) asks the window delegate, then tells it; hiding tells nobody. GUI thread.

#include "remote_ui/rc/QRVNRCPopupPanelKeyDelegate.h"
#include "remote_ui/rc/QRVNRCPopupWindowDelegate.h"

#include <QPointer>
#include <QWidget>

class QRVNRCPopupPanel : public QWidget {
public:
    // The parent is the synth window (or none); the panel is a separate top-level window beside it.
    explicit QRVNRCPopupPanel(QWidget* parentWindow);

    void setKeyDelegate(QRVNRCPopupPanelKeyDelegate* delegate) { keyDelegate_ = delegate; }
    void setWindowDelegate(QRVNRCPopupWindowDelegate* delegate) { windowDelegate_ = delegate; }
    // Where key presses go on to: the parent window unless set.
    void setNextResponder(QWidget* window) { nextResponder_ = window; }

    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
    bool isMovableByWindowBackground() const { return true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRVNRCPopupPanelKeyDelegate* keyDelegate_ = nullptr;   // not owned; the gateway outlives the panel's use
    QRVNRCPopupWindowDelegate* windowDelegate_ = nullptr;
    QPointer<QWidget> nextResponder_;
};
