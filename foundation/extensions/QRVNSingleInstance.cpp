#include "foundation/extensions/QRVNSingleInstance.h"

#include "foundation/extensions/QRVNErrorPresenter.h"
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {
std::unique_ptr<QLockFile> gLock;
QString gLockName;
} // namespace

QString QRVNSingleInstance::lockPath(const QString& name) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QRVNStringExtensions::filenameSafe(name) + ".lock");
}

bool QRVNSingleInstance::acquire(const QString& name) {
    if (gLock && gLockName == name)
        return true;
    auto lock = std::make_unique<QLockFile>(lockPath(name));
    lock->setStaleLockTime(0);   // a lock is stale only when its process is gone
    if (!lock->tryLock(0))
        return false;
    gLock = std::move(lock);
    gLockName = name;
    return true;
}

void QRVNSingleInstance::release() {
    gLock.reset();
    gLockName.clear();
}

bool QRVNSingleInstance::ensureSingleInstanceOfApp() {
    if (acquire(QRVNErrorPresenter::bundleIdentifier()))
        return true;
    const QString appName = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vexel") : QCoreApplication::applicationName();
    const QString message = QStringLiteral("Sorry, it looks like %1 is already running.").arg(appName);
    const QString informative = QStringLiteral("Only one instance can be running at a time.");
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Warning, appName, message, QMessageBox::Ok);
        box.setInformativeText(informative);
        box.exec();
    } else {
        qWarning("%s %s", qUtf8Printable(message), qUtf8Printable(informative));
    }
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return false;
}
