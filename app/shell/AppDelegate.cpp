/*
 * Runs the program from launch to quit. The launch goes through its steps in a fixed order, stops
 * early if another copy takes over, and ends by queuing the creation of the synth window on the
 * main queue. Until that window's controller exists, file paths gather in filePathsToOpen_; the
 * queued work then hands them to the controller. Quit requests from the menu and from a closed
 * window meet in terminate, which asks if told to, closes the window and ends the event loop. The
 * two questions put to the user are held as replaceable functions.
 */
#include "app/shell/AppDelegate.h"

#include "app/shell/VexelCrashReporting.h"
#include "app/shell/VexelFeatureFlags.h"
#include "app/shell/VexelSettingsFile.h"
#include "app/shell/VexelHelp.h"
#include "app/look/VexelResources.h"
#include "app/shell/VexelSynthWindowController.h"
#include "app/look/VexelTheme.h"
#include "app/shell/VexelUpdates.h"
#include "engine/core/hzx_logging.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/ui/HZXControlViews.h"
#include "foundation/extensions/QRVNSingleInstance.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNWebView.h"
#include "platform/webservices/WSCrashReports.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QWidget>

namespace {

bool askToQuit() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexel"), QStringLiteral("Are you sure  you'd like to quit?"));
    box.setInformativeText(QStringLiteral("You have an active fullscreen output or connected Syphon clients."));
    auto* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    auto* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    // Cancel is the default button, so pressing Return without reading keeps the output running.
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == quit;
}

int askCrashConsent() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vexel"), QStringLiteral("Sorry about that crash!"));
    box.setInformativeText(QStringLiteral("Would you like to send Quorvane an anonymous crash report, to help us fix the issue?"));
    auto* always = box.addButton(QStringLiteral("Always send"), QMessageBox::AcceptRole);
    auto* send = box.addButton(QStringLiteral("Send"), QMessageBox::AcceptRole);
    auto* dont = box.addButton(QStringLiteral("Don't send"), QMessageBox::RejectRole);
    box.setDefaultButton(send);
    box.exec();
    if (box.clickedButton() == always) return WSCrashReports::AlwaysSend;
    if (box.clickedButton() == send) return WSCrashReports::Send;
    if (box.clickedButton() == dont) return WSCrashReports::DontSend;
    // -1 matches none of the consent values, so VexelCrashReporting::setup takes its default
    // branch and keeps the reports for the next launch.
    return -1;
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), confirmQuit_(askToQuit), crashConsent_(askCrashConsent) {}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    // Before anything reads the settings: a file that does not read is kept aside and the defaults are used.
    VexelSettingsFile::checkAtLaunch();
    QSettings settings;
    // Written only when the key is absent, so a value already stored, even false, is kept.
    if (!settings.contains(QStringLiteral("NSApplicationCrashOnExceptions")))
        settings.setValue(QStringLiteral("NSApplicationCrashOnExceptions"), true);
    // Each name is added once its step has run; a launch that ends at the single-instance check
    // leaves just "defaults" in the list.
    launchSteps_.push_back(QStringLiteral("defaults"));
    // A later launch hands its files to this one; this launch hands the files it was given to one running.
    if (!QRVNSingleInstance::ensureSingleInstanceOfApp(filePathsToOpen_.value_or(QStringList()),
                                                       [this](const QStringList& paths) { openFiles(paths); }))
        return false;
    launchSteps_.push_back(QStringLiteral("singleInstance"));
    // Comes after the single-instance check, so a launch that only passes its files on does not
    // bring up the crash question.
    setupCrashHandling();
    launchSteps_.push_back(QStringLiteral("crashHandling"));
    QRVNDispatch::markMainQueue();
    VexelFeatureFlags::setup();
    launchSteps_.push_back(QStringLiteral("featureFlags"));
    hzx_logging_init();
    launchSteps_.push_back(QStringLiteral("logging"));
    // The global settings have to be in place before the window is built: VexelBaseMenu, for one,
    // reads the application name once, in its constructor, and makes its titles from it.
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    HZXGlobalSettings::setPatchUTI("com.Quorvane.Vexel.patch");
    HZXGlobalSettings::setDefaultPatchPreviewImage(VexelResources::image(QStringLiteral("defaultPatchPreview")));
    HZXGlobalSettings::setCableColoring(1);
    launchSteps_.push_back(QStringLiteral("globalSettings"));
    VexelTheme::setup();
    HZXControlViews::install();
    launchSteps_.push_back(QStringLiteral("theme"));
    QRVNWebView::setWebkitDeveloperToolsEnabled(false);
    isShowingSplashScreen_ = false;
    // No synth window exists yet at this point; showSynthWindow gives the updater its parent
    // window after creating one.
    updates()->scheduleBackgroundCheck();
    launchSteps_.push_back(QStringLiteral("updater"));
    // This only queues the window's creation, so the step recorded next means that the window was
    // requested, not that it is on screen.
    showInitialWindow();
    launchSteps_.push_back(QStringLiteral("showInitialWindow"));
    return true;
}

void AppDelegate::setupCrashHandling() {
    // A second call does nothing, so a consent function set after the first call is not used.
    if (crashReporting_) return;
    crashReporting_ = std::make_unique<VexelCrashReporting>(kIsOnBetaChannel);
    crashReporting_->setup(crashConsent_);
}

VexelUpdates* AppDelegate::updates() {
    // Made on first use and then kept; this object is its QObject parent and deletes it.
    if (!updates_) updates_ = new VexelUpdates(kIsOnBetaChannel, this);
    return updates_;
}

void AppDelegate::checkForUpdates(QObject*) {
    // Set anew for each check, since the user may ask before the window exists; the parent is then
    // null.
    updates()->setParentWindow(synthController_ ? synthController_->window() : nullptr);
    updates()->check(true);
}

void AppDelegate::showInitialWindow() {
    showSynthWindow(this);
}

void AppDelegate::showSynthWindow(QObject*) {
    isShowingSplashScreen_ = true;
    QRVNDispatch::dispatchAsyncToMainQueue([this] {
        // Tested when the queued work runs, not when it was queued: of two requests made in a row,
        // the first creates the window and the second finds it and raises it.
        if (synthController_) {
            if (QWidget* window = synthController_->window()) {
                window->raise();
                window->activateWindow();
            }
        } else {
            synthController_ = VexelSynthWindowController::create(this);
            updates()->setParentWindow(synthController_->window());
        }
        // Serves a new and an existing window alike. The reset keeps the next request from
        // importing the same files again.
        if (filePathsToOpen_) {
            synthController_->importFiles(*filePathsToOpen_);
            filePathsToOpen_.reset();
        }
    });
}

void AppDelegate::openFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (synthController_) {
        synthController_->importFiles(paths);
        return;
    }
    // Files handed over before the window exists join the waiting list.
    QStringList waiting = filePathsToOpen_.value_or(QStringList());
    // Keeps the order of arrival and drops repeats: [a, b] waiting and [b, c] handed over give [a,
    // b, c].
    for (const QString& path : paths)
        if (!waiting.contains(path)) waiting.append(path);
    filePathsToOpen_ = waiting;
}

bool AppDelegate::applicationShouldTerminate() {
    // An empty confirmation function counts as a refusal while the output is in use. With the
    // output idle nothing is asked.
    if (synthController_ && synthController_->isOutputBeingUsed()) return confirmQuit_ && confirmQuit_();
    return true;
}

void AppDelegate::terminate(bool ask) {
    if (terminating_) return;
    if (ask && !applicationShouldTerminate()) return;
    // Set before the close because a closing window reports through synthWindowDidClose, which
    // calls terminate(false); the check at the top ends such a nested call. A refused confirmation
    // returns earlier and leaves the flag false, so the user can quit later.
    terminating_ = true;
    if (synthController_) synthController_->closeWithoutAsking();
    QCoreApplication::quit();
}

void AppDelegate::quitApplication(QObject*) {
    terminate(true);
}

void AppDelegate::showHelp(QObject*) {
    VexelHelp::open(VexelHelp::guideURL());
}

void AppDelegate::showInterfaceHelp(QObject*) {
    VexelHelp::open(VexelHelp::interfaceOverviewURL());
}

void AppDelegate::showFeedbackDialog(QObject*) {
    VexelHelp::open(VexelHelp::supportURL());
}

void AppDelegate::showAbout(QObject*) {
    QWidget* parent = synthController_ ? synthController_->window() : nullptr;
    QMessageBox::about(parent, QStringLiteral("About Vexel"),
                       QStringLiteral("Vexel %1\nA real-time modular video synthesizer.").arg(VexelResources::shortVersion()));
}
