/*
 * Turns a number into text by scaling it to a unit, rounding it to significant digits and
 * appending the suffix. Frequency and time share formatSignificant and the chosen locale; percent
 * and plain bypass both and read the same in every locale.
 */
#include "engine/ui/HZXFormatters.h"

#include <cmath>
#include <optional>

namespace {

std::optional<QLocale>& chosenLocale() {
    static std::optional<QLocale> locale;
    return locale;
}

constexpr int kFrequencyDigits = 4;
constexpr int kTimeDigits = 3;

// Rounds to the significant digits, dividing by an exact power of ten where the scale is below one, so
// 123.5 stays 123.5 and not 123.50000000000001.
double roundToSignificant(double value, int digits) {
    if (value == 0.0 || !std::isfinite(value)) {
        return value;
    }
    // The power of ten of the last digit kept. 12345 at 4 digits gives 4 - 3 = 1, so it is rounded
    // in tens to 12350; 0.12345 at 3 digits gives -1 - 2 = -3, so it is rounded in thousandths to
    // 0.123. Zero and non-finite values returned earlier because their logarithm has no usable
    // integer.
    const int exponent = int(std::floor(std::log10(std::fabs(value)))) - (digits - 1);
    if (exponent < 0) {
        const double scale = std::pow(10.0, -exponent);
        return std::round(value * scale) / scale;
    }
    const double scale = std::pow(10.0, exponent);
    return std::round(value / scale) * scale;
}

}  // namespace

QLocale HZXFormatters::locale() {
    // Without a chosen locale the default is looked up on each call, so a later change of it is
    // followed.
    return chosenLocale().value_or(QLocale());
}

void HZXFormatters::setLocale(const QLocale& locale) {
    chosenLocale() = locale;
}

QString HZXFormatters::formatSignificant(double value, int maximumSignificantDigits) {
    QLocale formatLocale = locale();
    // Clearing the omit flag turns grouping on even where the locale's options had it off.
    formatLocale.setNumberOptions(formatLocale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return formatLocale.toString(roundToSignificant(value, maximumSignificantDigits), 'f',
                                 QLocale::FloatingPointShortest);
}

QString HZXFormatters::asScalarType(double value, long type) {
    switch (type) {
    case HZXScalarTypeFrequency:
        return asFrequency(value);
    case HZXScalarTypePercent:
        return asPercent(value);
    case HZXScalarTypeTime:
        return asTime(value);
    default:
        return asPlain(value);
    }
}

QString HZXFormatters::asFrequency(double hertz) {
    static const char* const units[] = {"Hz", "kHz", "MHz", "GHz"};
    double scaled = hertz;
    int unit = 0;
    // GHz is the last unit, so larger values keep growing there.
    while (unit < 3 && scaled >= 1000.0) {
        scaled /= 1000.0;
        ++unit;
    }
    return formatSignificant(scaled, kFrequencyDigits) + QLatin1String(units[unit]);
}

QString HZXFormatters::asPercent(double value) {
    const double widened = double(float(value));
    return QString::asprintf("%0.1f%%", widened * 100.0);
}

QString HZXFormatters::asTime(double seconds) {
    // Written as a negation so that NaN, like zero and negatives, takes the millisecond branch.
    if (!(seconds >= 1.0)) {
        return formatSignificant(seconds * 1000.0, kTimeDigits) + QLatin1String("ms");
    }
    double scaled = seconds;
    const char* unit = "s";
    // 5400 seconds become 90, then 1.5, and read 1.5h.
    if (scaled >= 60.0) {
        scaled /= 60.0;
        unit = "m";
        if (scaled >= 60.0) {
            scaled /= 60.0;
            unit = "h";
        }
    }
    return formatSignificant(scaled, kTimeDigits) + QLatin1String(unit);
}

QString HZXFormatters::asPlain(double value) {
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}
