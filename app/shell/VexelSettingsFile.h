#pragma once
// The application's settings file, the one QSettings keeps for the organisation and application names
// ("<config home>/Quorvane/Vexel.conf"). It is checked once at launch, before anything reads it: a file larger
// than any this program writes (kMaxBytes), one that is not a regular file, or one that does not read as
// settings (UTF-8 lines, each blank, a comment, a [section] or a key=value setting), is moved aside as "Vexel.unreadable.conf" (numbered when taken, never over another file) and
// logged, and the run starts from the defaults; the start-up message names the file kept. A file that cannot be
// moved is left as it is and logged. GUI thread.

#include <QString>
#include <QtGlobal>

#include <optional>

class VexelSettingsFile {
public:
    // No settings file of this program comes near it; reading a larger one would hold up the window for seconds.
    static constexpr qint64 kMaxBytes = 1 << 20;

    struct Check {
        QString keptAs;  // where a file that did not read now lives; empty when none was moved
        QString reason;  // why it did not read; empty when it did (or there was none)
    };

    // Where QSettings keeps the application's settings, worked out without reading the file.
    static QString path();
    // Checks the file at `file` and moves it aside when it does not read.
    static Check check(const QString& file);
    // check(path()), once per process; later calls answer the first result.
    static const Check& checkAtLaunch();
    // The launch's check, when it ran.
    static std::optional<Check> launchCheck();
};
