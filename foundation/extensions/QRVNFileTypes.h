#pragma once
// File-type tests by extension, for paths, lists of paths and the clipboard. A type is a MIME type name
// ("image/png", "application/zip"), a MIME family ("image/*"), one of the common identifiers "public.image",
// "public.movie", "public.audio", "public.zip-archive", or a type the application registered with its own
// extensions (for instance its patch package). Lookups by extension only; the file is never opened.
// Any thread, except the clipboard (GUI thread).

#include <QString>
#include <QStringList>

class QMimeData;

class QRVNFileTypes {
public:
    // True when the type derived from the path's extension is or derives from the given type.
    static bool conformsToType(const QString& path, const QString& type);
    // Registers an application type: paths with one of these extensions (compared case-insensitively)
    // conform to it.
    static void registerType(const QString& type, const QStringList& extensions);

    // The paths that conform, in order.
    static QStringList filePathsConformingToType(const QStringList& paths, const QString& type);
    static bool containsFilePathsConformingToType(const QStringList& paths, const QString& type);

    // The local file paths carried by clipboard or drag data.
    static QStringList filePaths(const QMimeData* data);
    static QStringList filePathsConformingToType(const QMimeData* data, const QString& type);
    static bool containsFilePathsConformingToType(const QMimeData* data, const QString& type);
    // The same for the system clipboard.
    static QStringList clipboardFilePathsConformingToType(const QString& type);
};
