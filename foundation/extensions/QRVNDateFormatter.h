#pragma once
// The ISO 8601 date text of the system: "yyyy-MM-ddTHH:mm:ss" followed by the zone's offset "+01:00"
// ("Z" at offset zero), in the system's time zone unless one is given. Any thread.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

class QRVNDateFormatter {
public:
    static QString stringFromDate(const QDateTime& date);
    static QString stringFromDate(const QDateTime& date, const QTimeZone& zone);
    // Reads that text back (an offset or "Z" required); none for any other text.
    static std::optional<QDateTime> dateFromString(const QString& text);
};
