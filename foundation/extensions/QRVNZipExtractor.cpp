/*
 * Unpacks an archive in one forward pass over its list of entries, reading with minizip and
 * writing with Qt. For each entry, extract reads the header, has safeRelativePath turn the name
 * into a path below the folder, checks the flags and the file type, and only then makes folders or
 * writes data. The running byte total is shared by all entries. The first failed check ends the
 * run through refuse, so entries handled before it stay on disk.
 */
#include "foundation/extensions/QRVNZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unzip.h>

#include <array>
#include <memory>

namespace {

// Bits 0 and 11 of an entry's general purpose flag, then the host number kept in the upper byte of
// its version field.
constexpr unsigned kEncryptedFlag = 1u;
constexpr unsigned kUtf8NameFlag = 1u << 11;
constexpr unsigned kMadeOnUnix = 3u;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

// Returns false in every case, so a check can leave with a single return statement. The reason is
// dropped when why is null.
bool refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

QString QRVNZipExtractor::safeRelativePath(const QString& entryName) {
    if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/')) || entryName.contains(QLatin1Char('\\')) ||
        entryName.contains(QChar(0)))
        return QString();
    QStringList parts;
    // Empty parts and "." drop out, so "a/./b//c" becomes "a/b/c". A ".." is refused wherever it
    // stands, even in "a/../b". A name such as "./" leaves no parts and joins to an empty string,
    // which extract refuses too.
    for (const QString& part : entryName.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) return QString();
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

bool QRVNZipExtractor::extract(const QString& archive, const QString& folder, QString* why) {
    return extract(archive, folder, why, Limits{});
}

bool QRVNZipExtractor::extract(const QString& archive, const QString& folder, QString* why, const Limits& limits) {
    const QString root = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(root).isDir()) return refuse(why, QStringLiteral("There is no folder to unpack it into."));
    // Owned from here on, so each return below closes the archive.
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(QFile::encodeName(archive).constData()));
    if (!zip) return refuse(why, QStringLiteral("It is not a zip archive that can be read."));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return refuse(why, QStringLiteral("Its list of contents cannot be read."));
    if (global.number_entry == 0) return refuse(why, QStringLiteral("It is empty."));
    if (std::int64_t(global.number_entry) > limits.maxEntries)
        return refuse(why, QStringLiteral("It holds more than %1 items.").arg(limits.maxEntries));

    std::int64_t written = 0;
    std::array<char, 64 * 1024> buffer{};
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK) return refuse(why, QStringLiteral("Its list of contents is damaged."));
        unz_file_info64 info{};
        std::array<char, 4096> name{};
        // size_filename is the full length even when the buffer is too short, so a name of 4096
        // bytes or more is refused rather than used cut off.
        if (unzGetCurrentFileInfo64(zip.get(), &info, name.data(), uLong(name.size() - 1), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= name.size())
            return refuse(why, QStringLiteral("An item's name cannot be read."));
        const QByteArray rawName(name.data(), int(info.size_filename));
        const QString entryName = (info.flag & kUtf8NameFlag) ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        const QString relative = safeRelativePath(entryName);
        if (relative.isEmpty()) return refuse(why, QStringLiteral("An item is named to be put outside its folder (%1).").arg(entryName));
        if (info.flag & kEncryptedFlag) return refuse(why, QStringLiteral("It is encrypted (%1).").arg(entryName));
        // The upper 16 bits are read as a Unix mode only when the entry was made on Unix:
        // 0x81A40000 gives 0x81A4, octal 100644, a regular file. For other hosts the mode is 0 and
        // only a trailing slash marks a folder.
        const unsigned unixMode = (info.version >> 8) == kMadeOnUnix ? unsigned(info.external_fa >> 16) : 0u;
        const bool isDirectory = entryName.endsWith(QLatin1Char('/')) || S_ISDIR(unixMode);
        if (unixMode != 0 && !S_ISDIR(unixMode) && !S_ISREG(unixMode))
            return refuse(why, QStringLiteral("It holds a link or a special file (%1).").arg(entryName));

        const QString target = root + QLatin1Char('/') + relative;
        if (isDirectory) {
            if (!QDir().mkpath(target)) return refuse(why, QStringLiteral("A folder could not be made (%1).").arg(entryName));
            continue;
        }
        const QString parent = QFileInfo(target).path();
        // An archive may list a file without an entry for its folder, or before it.
        if (!QDir().mkpath(parent)) return refuse(why, QStringLiteral("A folder could not be made (%1).").arg(entryName));
        QFile file(target);
        // NewOnly: an item named twice, or over a folder, is refused rather than written over.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return refuse(why, QStringLiteral("An item could not be written (%1): %2").arg(entryName, file.errorString()));
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return refuse(why, QStringLiteral("An item cannot be read (%1).").arg(entryName));
        int read = 0;
        bool ok = true;
        while ((read = unzReadCurrentFile(zip.get(), buffer.data(), unsigned(buffer.size()))) > 0) {
            // Counts the bytes really unpacked, not the size the header states, and does so ahead
            // of the write, so the block that passes the limit never reaches the file.
            written += read;
            if (written > limits.maxTotalBytes) {
                // minizip wants the open item closed before the archive itself, which the
                // unique_ptr closes on return.
                unzCloseCurrentFile(zip.get());
                return refuse(why, QStringLiteral("It unpacks to more than %1 MB.").arg(limits.maxTotalBytes >> 20));
            }
            if (file.write(buffer.data(), read) != read) {
                // Leaving the loop here keeps read positive, so the damage test below does not
                // take a failed write for a read error.
                ok = false;
                break;
            }
        }
        // Closing checks the item's CRC once it has been read to its end.
        const int closed = unzCloseCurrentFile(zip.get());
        if (read < 0 || closed != UNZ_OK) return refuse(why, QStringLiteral("An item is damaged (%1).").arg(entryName));
        // QFile buffers what it is given, so a full disk may show up only at the flush.
        if (!ok || !file.flush())
            return refuse(why, QStringLiteral("An item could not be written (%1): %2").arg(entryName, file.errorString()));
    }
    return true;
}
