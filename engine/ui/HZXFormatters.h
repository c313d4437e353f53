#pragma once
// Number-to-text by scalar type, as the value labels show them: plain, frequency ("440Hz", "1.5kHz",
// "2.5MHz"), percent ("50.0%") and time ("500ms", "1.5m"). Frequencies and times are formatted in the
// user's locale with grouping, at most 4 (frequency) or 3 (time) significant digits. Main thread.

#include <QLocale>
#include <QString>

// HZXScalarType: 0 plain, 1 frequency, 2 percent, 3 time; any other value formats as plain.
enum HZXScalarType : long { HZXScalarTypePlain = 0, HZXScalarTypeFrequency = 1, HZXScalarTypePercent = 2, HZXScalarTypeTime = 3 };

class HZXFormatters {
public:
    HZXFormatters() = delete;

    static QString asScalarType(double value, long type);
    // Hertz, stepped by thousands to kHz, MHz and GHz; values below 1000 (zero, negatives) stay in Hz.
    static QString asFrequency(double hertz);
    // The value read as a single-precision float, times 100, one decimal.
    static QString asPercent(double value);
    // Seconds: below 1 in ms; then s, m from 60 s, h from 60 m (hours are not divided further).
    static QString asTime(double seconds);
    // The number's own shortest form ("0.25", "3").
    static QString asPlain(double value);

    // The locale the two formatters use; the user's unless set (tests set one).
    static QLocale locale();
    static void setLocale(const QLocale& locale);
    // The value rounded to that many significant digits, in the locale with grouping, no trailing zeros.
    static QString formatSignificant(double value, int maximumSignificantDigits);
};
