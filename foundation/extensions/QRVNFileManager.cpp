/*
 * Creates, removes, lists, copies and zips files and folders for the rest of the program. The
 * std::filesystem calls take an error_code, so a failure comes back as a value to present or
 * return. Temporary folders go through the ordinary folder creation, and listing by extension
 * filters the plain listing. Copying is left to QRVNItemCopier and zipping to an external process.
 * No state is kept between calls.
 */
#include "foundation/extensions/QRVNFileManager.h"

#include "foundation/extensions/QRVNItemCopier.h"

#include "foundation/extensions/QRVNErrorPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QtGlobal>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) { return fs::path(path.toStdString()); }

void presentSystemError(const QString& what, const QString& path, const std::error_code& ec) {
    QRVNErrorPresenter::presentError(
        {QStringLiteral("posix"), ec.value(), QStringLiteral("%1 (%2): %3").arg(what, path, QString::fromStdString(ec.message()))});
}

} // namespace

QString QRVNFileManager::desktopDirectory() {
    // The desktop folder of the user's session (XDG_DESKTOP_DIR in user-dirs.dirs), else ~/Desktop.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QDir::homePath() + "/Desktop" : desktop;
}

bool QRVNFileManager::createDirectoryIfItDoesNotExist(const QString& path) {
    std::error_code ec;
    // status follows links, so a link to a folder counts as a folder.
    const fs::file_status status = fs::status(toPath(path), ec);
    if (!ec && status.type() != fs::file_type::not_found) {
        if (status.type() == fs::file_type::directory)
            return true;
        QRVNErrorPresenter::presentError({QRVNErrorPresenter::bundleIdentifier(), QRVNErrorFileInsteadOfFolder,
                                          QStringLiteral("Could not create a necessary folder - found a file instead (%1).").arg(path)});
        return false;
    }
    // A missing path may also be reported as an error code; that is the case to go on and create.
    // Other codes, such as permission denied, say nothing about what is there, so they stop here.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        presentSystemError(QStringLiteral("Could not read the folder"), path, ec);
        return false;
    }
    ec.clear();
    // The returned bool is not used: it is also false, without an error, when the folder has
    // appeared in the meantime. Only the code tells success from failure.
    fs::create_directories(toPath(path), ec);
    if (ec) {
        presentSystemError(QStringLiteral("Could not create the folder"), path, ec);
        return false;
    }
    return true;
}

std::optional<QString> QRVNFileManager::createTemporaryDirectory() {
    const QString path = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!createDirectoryIfItDoesNotExist(path))
        return std::nullopt;
    return path;
}

bool QRVNFileManager::deleteDirectory(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const QFileInfo parent(info.absolutePath());
    // Removing an entry needs write permission on its parent. Asking first keeps remove_all from
    // emptying the folder and then failing on the folder itself. This refusal is answered without
    // a message.
    if (!parent.isWritable())
        return false;
    std::error_code ec;
    // Links inside the folder are removed as links; what they point to stays.
    fs::remove_all(toPath(path), ec);
    if (ec) {
        presentSystemError(QStringLiteral("Could not remove the folder"), path, ec);
        return false;
    }
    return true;
}

bool QRVNFileManager::isDirectory(const QString& path) {
    std::error_code ec;
    // An error, such as a missing path, also answers false.
    return fs::is_directory(toPath(path), ec);
}

std::optional<QStringList> QRVNFileManager::filesInDirectory(const QString& path) {
    if (!isDirectory(path))
        return QStringList{};
    std::error_code ec;
    fs::directory_iterator it(toPath(path), ec);
    if (ec)
        return std::nullopt;
    QStringList entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        entries << QString::fromStdString(it->path().string());
    }
    // An iterator that fails to advance becomes the end iterator, which ends the loop. This check
    // tells that from a complete listing, so a partial list is not returned.
    if (ec)
        return std::nullopt;
    // The file system gives entries in no particular order. QString compares by character code, so
    // "B" comes before "a".
    entries.sort();
    return entries;
}

std::optional<QStringList> QRVNFileManager::filesInDirectory(const QString& path, const QString& extension) {
    auto all = filesInDirectory(path);
    if (!all)
        return std::nullopt;
    QStringList matching;
    for (const QString& entry : *all) {
        const QString name = QFileInfo(entry).fileName();
        const qsizetype dot = name.lastIndexOf('.');
        // "a.tar.gz" has its last dot at 5 and the extension "gz". In ".profile" the dot is at 0,
        // so a hidden file's name is not taken for an extension.
        if (dot > 0 && name.mid(dot + 1) == extension)
            matching << entry;
    }
    return matching;
}

bool QRVNFileManager::copyFile(const QString& source, const QString& destination) {
    qDebug("About to atomically copy %s to %s", qUtf8Printable(source), qUtf8Printable(destination));
    if (!QFileInfo(source).isReadable())
        return false;
    // Files and folders alike, through the one copier: made beside the destination, then put in its place.
    QRVNItemCopier copier;
    if (!copier.copyItem(source, destination)) {
        QRVNErrorPresenter::presentError({QRVNErrorPresenter::bundleIdentifier(), 0, copier.error()});
        return false;
    }
    // copyItem also succeeds when it skips the source, for instance a link. Nothing was put at the
    // destination then, so the answer is false, with no error presented.
    return copier.copiedAnything();
}

bool QRVNFileManager::zipFilesNamed(const QStringList& names, const QString& folder, const QString& archive) {
    QProcess zip;
    zip.setProgram(QStringLiteral("/usr/bin/zip"));
    zip.setWorkingDirectory(folder);
    // The archive is named from the caller's working folder, not zip's: a relative name is made absolute
    // here (which also keeps it from ever starting with a dash).
    const QString archivePath = QFileInfo(archive).absoluteFilePath();
    zip.setArguments(QStringList{QStringLiteral("-r"), archivePath, QStringLiteral("--")} + names);
    // Both output streams of zip end up in the one text that the warning below logs.
    zip.setProcessChannelMode(QProcess::MergedChannels);
    zip.start();
    if (!zip.waitForStarted(-1)) {
        qWarning("Could not start /usr/bin/zip: %s", qUtf8Printable(zip.errorString()));
        return false;
    }
    zip.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0) {
        qWarning("zip of %s failed (exit code %d): %s", qUtf8Printable(archive), zip.exitCode(),
                 zip.readAll().trimmed().constData());
        return false;
    }
    return true;
}

bool QRVNFileManager::isZipFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes gives a shorter array, which cannot equal the signature.
    const QByteArray head = file.read(4);
    return head == QByteArray("\x50\x4B\x03\x04", 4);
}
