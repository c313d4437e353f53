// The Vexel program: the application object, its delegate, and an orderly end on SIGTERM, SIGINT or
// SIGHUP (the synth window closes and its shutdown runs, as with Quit). Patch packages named on the command
// line reach the open-files path, this copy's or, when one already runs, that one's.

#include "app/shell/AppDelegate.h"
#include "app/shell/VexelDisplayPlatform.h"
#include "app/shell/VexelTerminalLog.h"
#include "foundation/views/QRVNWebView.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSurfaceFormat>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    VexelTerminalLog::keepToWhatWentWrong();
    VexelDisplayPlatform::chooseForSession();
    VexelDisplayPlatform::exitUnlessDisplayAvailable();
    QRVNWebView::prepareApplication();  // shared OpenGL contexts, and the web engine's sandbox off as root
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quorvane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexel"));
    QApplication app(argc, argv);
    VexelDisplayPlatform::stopWatchingStart();
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("vexel"));

    AppDelegate delegate;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&delegate] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
            delegate.terminate(false);
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }

    QStringList files;
    for (const QString& argument : app.arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-'))) files.append(QFileInfo(argument).absoluteFilePath());
    delegate.openFiles(files);  // kept for the window, or handed to the copy already running
    if (!delegate.applicationDidFinishLaunching()) return 0;
    const int result = app.exec();
    return result;
}
