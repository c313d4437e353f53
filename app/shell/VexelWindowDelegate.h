#pragma once
// What the synth window controller asks of the application delegate. GUI thread.

class QObject;

class VexelWindowDelegate {
public:
    virtual ~VexelWindowDelegate() = default;
    virtual void showSynthWindow(QObject* sender) = 0;
    virtual void showHelp(QObject* sender) = 0;
    virtual void showFeedbackDialog(QObject* sender) = 0;
    virtual void showInterfaceHelp(QObject* sender) = 0;
    // True when the application may end now (the quit confirmation, asked of the user when an output is in use).
    virtual bool requestTermination() = 0;
    virtual void setIsShowingSplashScreen(bool showing) = 0;
    virtual bool isShowingSplashScreen() const = 0;
    // The synth window was closed by the user (its close light or the window manager) and its shutdown ran:
    // the last window is gone.
    virtual void synthWindowDidClose() {}
};
