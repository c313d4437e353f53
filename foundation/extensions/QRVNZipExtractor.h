#pragma once
// Unpacks a zip archive (the kind /usr/bin/zip writes) into a folder of the caller's, entry by entry, with
// nothing trusted from the archive: every entry's name must stay inside the folder (no absolute names, no
// "..", no backslashes), links and encrypted entries refuse the archive, and the number of entries and the
// bytes actually written are bounded. Nothing is written outside the folder and nothing is followed; a
// refused archive may leave entries written so far, so the folder should be a fresh one the caller removes.
// Any thread.

#include <QString>

#include <cstdint>

class QRVNZipExtractor {
public:
    struct Limits {
        std::int64_t maxEntries = 10000;
        std::int64_t maxTotalBytes = std::int64_t(8) << 30;
    };

    // Unpacks the archive into `folder` (an existing, empty folder). False with the reason, in the user's
    // words, in `why` when the archive cannot be read or is refused.
    static bool extract(const QString& archive, const QString& folder, QString* why);
    static bool extract(const QString& archive, const QString& folder, QString* why, const Limits& limits);

    // The entry's name as a path below the folder ("a/b/c"), or an empty string when it would leave the
    // folder or is no name at all.
    static QString safeRelativePath(const QString& entryName);
};
