#pragma once
// The application delegate: the launch sequence (one running copy, crash reporting, feature flags,
// logging, the engine's process-wide settings, the theme, a background update check, the synth window),
// the files the desktop hands the program, the quit confirmation, the update check the user asks for,
// and the help and support actions of the menus. Quitting closes the synth window, so the
// window's shutdown (the rack state saved, the outputs closed) runs whichever way the program ends.
// GUI thread.

#include "app/shell/VexelWindowDelegate.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VexelCrashReporting;
class VexelSynthWindowController;
class VexelUpdates;

class AppDelegate : public QObject, public VexelWindowDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; false when another copy runs (the caller ends the process), after the files handed
    // to this launch (openFiles before it) have been passed on to that copy.
    bool applicationDidFinishLaunching();
    void showInitialWindow();

    // Paths named on the command line or dropped: imported by the synth window, or kept until it exists.
    void openFiles(const QStringList& paths);
    // The quit confirmation: true to end now.
    bool applicationShouldTerminate();
    // The Quit command and the end signals: asks (unless told not to), closes the synth window (its shutdown
    // runs) and ends the event loop.
    void terminate(bool ask = true);

    // VexelWindowDelegate.
    void showSynthWindow(QObject* sender) override;
    bool requestTermination() override { return applicationShouldTerminate(); }
    void setIsShowingSplashScreen(bool showing) override { isShowingSplashScreen_ = showing; }
    bool isShowingSplashScreen() const override { return isShowingSplashScreen_; }
    // The application ends with its last window, the rack state saved by the window's shutdown.
    void synthWindowDidClose() override { terminate(false); }

    const std::shared_ptr<VexelSynthWindowController>& synthController() const { return synthController_; }
    const std::optional<QStringList>& filePathsToOpen() const { return filePathsToOpen_; }
    // The steps of the launch sequence, in the order they ran.
    const std::vector<QString>& launchSteps() const { return launchSteps_; }

    // Shows the quit confirmation and answers whether "Quit" was chosen (a seam for tests).
    void setQuitConfirmation(std::function<bool()> confirm) { confirmQuit_ = std::move(confirm); }
    // Asks whether to send the crash reports of earlier runs: a `WSCrashReports::Consent`, or any other
    // value for no answer (a seam for tests; the default is the alert).
    void setCrashConsent(std::function<int()> consent) { crashConsent_ = std::move(consent); }

    // This build's channel: the beta one.
    static constexpr bool kIsOnBetaChannel = true;
    static bool isOnBetaChannel() { return kIsOnBetaChannel; }
    // Crash reporting: the handler for this run and the offer of what earlier runs left.
    void setupCrashHandling();
    VexelCrashReporting* crashReporting() const { return crashReporting_.get(); }
    VexelUpdates* updates();

public slots:
    // The Help items (VexelHelp says where each leads).
    void showHelp(QObject* sender) override;
    void showInterfaceHelp(QObject* sender) override;
    void showFeedbackDialog(QObject* sender) override;
    void showAbout(QObject* sender);
    void quitApplication(QObject* sender);
    // A check the user asked for: its result is always told.
    void checkForUpdates(QObject* sender);

private:
    bool isShowingSplashScreen_ = false;
    std::shared_ptr<VexelSynthWindowController> synthController_;
    std::optional<QStringList> filePathsToOpen_;
    std::function<bool()> confirmQuit_;
    std::function<int()> crashConsent_;
    std::unique_ptr<VexelCrashReporting> crashReporting_;
    VexelUpdates* updates_ = nullptr;
    bool terminating_ = false;
    std::vector<QString> launchSteps_;
};
