/*
 * Writes a moment as ISO 8601 text carrying the offset its zone has at that moment, and reads such
 * text back. Reading checks the shape with a pattern first and the calendar ranges second.
 */
#include "foundation/extensions/QRVNDateFormatter.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>

QString QRVNDateFormatter::stringFromDate(const QDateTime& date) { return stringFromDate(date, QTimeZone::systemTimeZone()); }

QString QRVNDateFormatter::stringFromDate(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = date.toTimeZone(zone);
    // The C locale keeps digits and separators the same whatever the user's language settings are.
    const QString body = QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return body + "Z";
    // The sign is printed apart, so the split works on the absolute value: -12600 gives 3 hours
    // and 30 minutes, "-03:30".
    const int magnitude = std::abs(offset);
    QString zoneText = QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600, (magnitude / 60) % 60);
    if (magnitude % 60)
        zoneText += QString::asprintf(":%02d", magnitude % 60);
    return body + zoneText;
}

std::optional<QDateTime> QRVNDateFormatter::dateFromString(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern counts digits only, so 2023-02-30 or hour 24 get this far and are turned away
    // here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (m.captured(7) != "Z") {
        offset = m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60;
        if (m.captured(8) == "-")
            offset = -offset;
    }
    return QDateTime(day, time, QTimeZone(offset));
}
