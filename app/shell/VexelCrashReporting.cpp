/*
 * Setup checks address, secret and folder in turn, and the first that fails leaves reporting off
 * with a log line. Only then does it install the handler and deal with the reports that wait.
 */
#include "app/shell/VexelCrashReporting.h"

#include "app/look/VexelResources.h"
#include "engine/core/hzx_logging.h"
#include "platform/paths/UserDataPaths.h"
#include "platform/webservices/WSCrashHandler.h"

#include <QDir>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>

VexelCrashReporting::VexelCrashReporting(bool betaChannel, QObject* parent)
    : QObject(parent), betaChannel_(betaChannel), reports_(new WSCrashReports(reportsFolder(), this)) {}

QString VexelCrashReporting::reportsFolder() {
    std::error_code error;
    const std::filesystem::path folder = vexel::paths::applicationFilesFolder(error);
    // An empty path stands for failure; setup tests for it before installing the handler.
    if (error) return QString();
    return QDir(QString::fromStdString(folder.string())).filePath(QStringLiteral("CrashReports"));
}

QByteArray VexelCrashReporting::reportHeader() {
    return QStringLiteral("program: Vexel\nversion: %1\nsystem: %2\nprocessor: %3\nkernel: %4\nQt: %5\n")
        .arg(VexelResources::shortVersion(), QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
             QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()))
        .toUtf8();
}

bool VexelCrashReporting::setup(std::function<int()> askConsent) {
    QSettings settings;
    const QString text = settings.value(QString::fromLatin1(kAddressKey)).toString().trimmed();
    if (text.isEmpty()) {
        hzx_log_info("Crash reports are off: no crash-report address is set.");
        return false;
    }
    const QUrl address(text, QUrl::StrictMode);
    QString why;
    if (!WSHttps::isAllowed(address, &why)) {
        hzx_log_warn(QStringLiteral("Crash reports are off: the crash-report address cannot be used (%1).").arg(why).toUtf8().constData());
        return false;
    }
    // The channel chooses the key, so a secret stored for the other channel does not turn
    // reporting on.
    const QString secret = settings.value(QString::fromLatin1(betaChannel_ ? kBetaSecretKey : kStableSecretKey)).toString().trimmed();
    if (secret.isEmpty()) {
        hzx_log_warn("Crash reports are off: no application secret for crash reports is set.");
        return false;
    }
    const QString& folder = reports_->folder();
    if (folder.isEmpty() || !WSCrashHandler::install(folder, reportHeader())) {
        hzx_log_warn("Crash reports are off: the crash-report folder cannot be made.");
        return false;
    }
    // Reporting counts as on from here, whatever the user answers below, because the handler for
    // this run is already installed.
    on_ = true;
    const QStringList waiting = reports_->pending();
    if (waiting.isEmpty()) return true;
    // A stored "always" skips the question. A missing consent function gives -1, which sends and
    // deletes nothing.
    const int consent = settings.value(QString::fromLatin1(kAlwaysSendKey), false).toBool() ? WSCrashReports::AlwaysSend
                                                                                      : (askConsent ? askConsent() : -1);
    switch (consent) {
    case WSCrashReports::DontSend:
        WSCrashReports::discard(waiting);
        return true;
    case WSCrashReports::AlwaysSend:
        // The choice is stored before sending starts, so it holds for later launches even if this
        // sending fails.
        settings.setValue(QString::fromLatin1(kAlwaysSendKey), true);
        [[fallthrough]];
    case WSCrashReports::Send:
        reports_->send(waiting, address, secret, [this](int sent, int failed) {
            // With three reports waiting and one failing, the log counts 1, and the callback, if
            // set, gets both numbers.
            if (failed) hzx_log_warn(QStringLiteral("%1 crash reports could not be sent; they wait for the next launch.").arg(failed).toUtf8().constData());
            if (sent_) sent_(sent, failed);
        });
        return true;
    default:
        return true;  // no answer: asked again next time
    }
}
