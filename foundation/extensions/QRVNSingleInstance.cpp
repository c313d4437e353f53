/*
 * Lets the first launch own a lock file and a local socket, and lets later launches send it their
 * paths and quit. The lock decides who may create the socket, so listening requires it. A sender
 * writes one length-prefixed message and waits for a single answer byte; the receiver checks the
 * peer's user, the size and the decoding before it answers, then filters the paths and passes them
 * to the callback. Both ends filter paths with the same function.
 */
#include "foundation/extensions/QRVNSingleInstance.h"

#include "foundation/extensions/QRVNErrorPresenter.h"
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

// Process-wide state: the lock and its name are set together, and the server is created only while
// that lock is held.
std::unique_ptr<QLockFile> gLock;
QString gLockName;
std::unique_ptr<QLocalServer> gServer;

// What one handover may carry: a few thousand paths, each checked on arrival.
constexpr qint64 kMaxMessageBytes = 1 << 20;
constexpr int kMaxPaths = 4096;
constexpr int kHandOverTimeoutMs = 10000;
constexpr char kAccepted = 'A';

// Asks the kernel for the user id of the connected process, so the answer does not depend on
// anything the peer sends. Any failure counts as a different user.
bool isSameUser(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) && peer.uid == ::getuid();
}

// A message: its length (quint32), then the paths as a QStringList in QDataStream's Qt 6 form.
QByteArray encode(const QStringList& paths) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << paths;
    QByteArray message;
    QDataStream framed(&message, QIODevice::WriteOnly);
    framed.setVersion(QDataStream::Qt_6_0);
    // The length covers the payload only, not its own four bytes. For the single path "/a" the
    // payload is 12 bytes (count 4, string length 4, two UTF-16 units 4) and the message 16.
    framed << quint32(payload.size());
    return message + payload;
}

// Reads one message from a connection of the same user, answers it and hands its checked paths on.
void serve(QLocalSocket* socket, const std::function<void(const QStringList&)>& openFiles) {
    if (!isSameUser(*socket)) {
        qWarning("A handover from another user was refused.");
        socket->abort();
        // Deleted explicitly, since the disconnected signal is not yet connected to deleteLater
        // here.
        socket->deleteLater();
        return;
    }
    // Shared by successive calls of the lambda, because a message may arrive in several pieces.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, openFiles] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4) return;
        QDataStream header(*buffer);
        header.setVersion(QDataStream::Qt_6_0);
        quint32 length = 0;
        header >> length;
        // The declared length is checked as soon as it is readable, so a huge claim is refused
        // without waiting for its data. Bytes beyond the message are refused too: a connection
        // carries exactly one.
        if (length > kMaxMessageBytes || buffer->size() > qint64(length) + 4) {
            qWarning("An oversized handover was refused.");
            socket->abort();
            return;
        }
        // Incomplete so far; the next readyRead continues with the bytes already gathered.
        if (buffer->size() < qint64(length) + 4) return;
        QStringList paths;
        QDataStream in(buffer->mid(4));
        in.setVersion(QDataStream::Qt_6_0);
        in >> paths;
        if (in.status() != QDataStream::Ok || paths.size() > kMaxPaths) {
            qWarning("A malformed handover was refused.");
            socket->abort();
            return;
        }
        // The answer goes out before the files are opened, so the waiting launch is not held up by
        // slow opening. It confirms that the message was decoded, not that any path was kept.
        socket->write(&kAccepted, 1);
        socket->flush();
        socket->disconnectFromServer();
        const QStringList checked = QRVNSingleInstance::checkedPaths(paths);
        if (!checked.isEmpty() && openFiles) openFiles(checked);
    });
}

void showAlreadyRunning() {
    const QString appName = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vexel") : QCoreApplication::applicationName();
    const QString message = QStringLiteral("Sorry, it looks like %1 is already running.").arg(appName);
    const QString informative = QStringLiteral("Only one instance can be running at a time.");
    // A message box needs a QApplication; without one the text goes to the log.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Warning, appName, message, QMessageBox::Ok);
        box.setInformativeText(informative);
        box.exec();
    } else {
        qWarning("%s %s", qUtf8Printable(message), qUtf8Printable(informative));
    }
}

} // namespace

QString QRVNSingleInstance::lockPath(const QString& name) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // The name is stripped of "/" first, so it stays a single file name inside the folder.
    return QDir(folder).filePath(QRVNStringExtensions::filenameSafe(name) + ".lock");
}

QString QRVNSingleInstance::socketPath(const QString& name) {
    QString path = lockPath(name);
    path.chop(int(qstrlen(".lock")));
    return path + QStringLiteral(".socket");
}

bool QRVNSingleInstance::acquire(const QString& name) {
    // Asking again for the held name succeeds without touching the file. Another name takes its
    // own lock, which replaces the held one only on success.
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
    // The socket is closed while the lock is still held, because the next holder of the lock will
    // claim the same socket path.
    gServer.reset();
    gLock.reset();
    gLockName.clear();
}

QStringList QRVNSingleInstance::checkedPaths(const QStringList& paths) {
    QStringList checked;
    for (const QString& path : paths) {
        // Relative paths are dropped because the receiving process may have another working
        // directory.
        if (path.isEmpty() || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
            continue;
        const QFileInfo info(path);
        if (!info.exists() || !(info.isFile() || info.isDir()))
            continue;
        // Links and ".." are resolved, so two spellings of one file are kept once, in first-seen
        // order.
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty() && !checked.contains(canonical))
            checked << canonical;
    }
    return checked;
}

bool QRVNSingleInstance::listen(const QString& name, std::function<void(const QStringList&)> openFiles) {
    if (!gLock || gLockName != name)
        return false;
    const QString path = socketPath(name);
    QLocalServer::removeServer(path);   // left by an instance that ended without closing it: the lock is ours
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("Files opened by later launches cannot be handed over: %s", qUtf8Printable(server->errorString()));
        return false;
    }
    // The signal handler needs a plain pointer, as the unique pointer is moved into the global
    // below. The server is also the connection's context, so the handler ends with it.
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [raw, openFiles] {
        // One signal may stand for several waiting connections, so all are drained.
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serve(socket, openFiles);
    });
    gServer = std::move(server);
    return true;
}

// Works with blocking waits and needs no running event loop. Connecting, writing and reading each
// wait up to 10 seconds, and a timeout or any answer other than the accepting byte counts as
// failure.
bool QRVNSingleInstance::handOver(const QString& name, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(kHandOverTimeoutMs))
        return false;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(kHandOverTimeoutMs))
        return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kHandOverTimeoutMs))
            return false;
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == kAccepted;
}

bool QRVNSingleInstance::ensureSingleInstanceOfApp(const QStringList& files, std::function<void(const QStringList&)> openFiles) {
    const QString name = QRVNErrorPresenter::bundleIdentifier();
    if (acquire(name)) {
        // A failure to listen is deliberately not fatal: the application still runs, and later
        // launches show the message instead of handing over files.
        listen(name, std::move(openFiles));
        return true;
    }
    const QStringList handed = checkedPaths(files);
    if (handed.isEmpty() || !handOver(name, handed))
        showAlreadyRunning();
    // Quitting is queued because a direct quit has no effect before the event loop has started.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    return false;
}
