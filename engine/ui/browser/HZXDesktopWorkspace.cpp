/*
 * Reveals a file by an asynchronous D-Bus call and falls back to opening its folder, while web
 * pages go straight to QDesktopServices. The fallback can run before revealFile returns, when the
 * session bus is not connected, or later from the reply handler.
 */
#include "engine/ui/browser/HZXDesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

void HZXDesktopWorkspace::revealFile(const QString& path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    // For /a/b.txt this is /a, worked out up front because both fallback paths need it.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("/org/freedesktop/FileManager1"),
                                                          QStringLiteral("org.freedesktop.FileManager1"),
                                                          QStringLiteral("ShowItems"));
    message << QStringList{file.toString()} << QString();
    // Asked without waiting: a file manager slow to start never holds the interface.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000));
    // The folder is captured by value since revealFile has returned by the time the reply arrives.
    // No answer within 5000 ms also counts as an error and opens the folder.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* call) {
        if (call->isError())
            QDesktopServices::openUrl(folder);
        // The watcher has no parent, so it must free itself, and deferred because it is still
        // emitting finished.
        call->deleteLater();
    });
}

void HZXDesktopWorkspace::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
