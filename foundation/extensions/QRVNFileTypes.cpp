/*
 * Decides from a path's extension whether it conforms to a type. Types registered by the
 * application are looked up first, then Qt's MIME database. The list, drag-data and clipboard
 * variants all reduce to conformsToType on single paths. The table of registered types is shared
 * between threads under a mutex.
 */
#include "foundation/extensions/QRVNFileTypes.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

#include <mutex>

namespace {

std::mutex gMutex;
// Built on first use, so a registration made during static initialisation finds it ready. Callers
// hold gMutex.
QHash<QString, QStringList>& registeredTypes() {
    static QHash<QString, QStringList> types;
    return types;
}

// Turns the common identifiers into MIME names or families; other text, including names that are
// MIME types already, passes through unchanged.
QString mimeFamilyFor(const QString& type) {
    if (type == "public.image")
        return QStringLiteral("image/*");
    if (type == "public.movie")
        return QStringLiteral("video/*");
    if (type == "public.audio")
        return QStringLiteral("audio/*");
    if (type == "public.zip-archive" || type == "com.pkware.zip-archive")
        return QStringLiteral("application/zip");
    return type;
}

} // namespace

// Extensions are given without a dot, as the suffix they are compared with has none. Registering a
// type again replaces its earlier list.
void QRVNFileTypes::registerType(const QString& type, const QStringList& extensions) {
    std::lock_guard lock(gMutex);
    QStringList lower;
    for (const QString& e : extensions)
        lower << e.toLower();
    registeredTypes().insert(type, lower);
}

bool QRVNFileTypes::conformsToType(const QString& path, const QString& type) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    {
        std::lock_guard lock(gMutex);
        const auto it = registeredTypes().constFind(type);
        // For a registered type this list alone decides; the MIME database is not asked, even when
        // the extension is not in the list.
        if (it != registeredTypes().constEnd())
            return !suffix.isEmpty() && it->contains(suffix);
    }
    if (suffix.isEmpty())
        return false;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // An unknown extension yields the default type, application/octet-stream, and conforms to
    // nothing, not even to that type.
    if (!mime.isValid() || mime.isDefault())
        return false;
    const QString wanted = mimeFamilyFor(type);
    if (wanted.endsWith("/*")) {
        const QString family = wanted.left(wanted.size() - 1);
        if (mime.name().startsWith(family))
            return true;
        for (const QString& parent : mime.allAncestors())
            if (parent.startsWith(family))
                return true;
        return false;
    }
    // Holds for the type itself and for types derived from it: a .jar file passes for
    // application/zip.
    return mime.inherits(wanted);
}

QStringList QRVNFileTypes::filePathsConformingToType(const QStringList& paths, const QString& type) {
    QStringList matching;
    for (const QString& path : paths)
        if (conformsToType(path, type))
            matching << path;
    return matching;
}

bool QRVNFileTypes::containsFilePathsConformingToType(const QStringList& paths, const QString& type) {
    for (const QString& path : paths)
        if (conformsToType(path, type))
            return true;
    return false;
}

QStringList QRVNFileTypes::filePaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

QStringList QRVNFileTypes::filePathsConformingToType(const QMimeData* data, const QString& type) {
    return filePathsConformingToType(filePaths(data), type);
}

bool QRVNFileTypes::containsFilePathsConformingToType(const QMimeData* data, const QString& type) {
    return !filePathsConformingToType(data, type).isEmpty();
}

QStringList QRVNFileTypes::clipboardFilePathsConformingToType(const QString& type) {
    // The clipboard exists only with a GUI application; a console program gets an empty list.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return filePathsConformingToType(QGuiApplication::clipboard()->mimeData(), type);
}
