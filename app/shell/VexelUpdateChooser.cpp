/*
 * Orders version strings and picks the newest feed item that the running system supports.
 * compareVersions() cuts both strings into parts and lets the first differing pair decide, or else
 * the first leftover part of the longer string. hostSupportsItem() applies the same comparator to
 * the system bounds, and bestValidIndex() joins that check with the beta marker test. Nothing is
 * remembered between calls.
 */
#include "app/shell/VexelUpdateChooser.h"

#include <QStringList>

namespace {

enum class Kind { Number, Text, Separator };

struct Part {
    Kind kind;
    QString text;
};

Kind kindOf(QChar c) {
    if (c.isDigit()) return Kind::Number;
    if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_') || c.isSpace()) return Kind::Separator;
    return Kind::Text;
}

// "2.1b3" becomes 2, ".", 1, "b", 3. Neighbouring separators stay apart, so ".." gives two parts;
// an empty string gives none.
std::vector<Part> split(const QString& version) {
    std::vector<Part> parts;
    for (QChar c : version) {
        const Kind kind = kindOf(c);
        if (!parts.empty() && parts.back().kind == kind && kind != Kind::Separator)
            parts.back().text.append(c);
        else
            parts.push_back({kind, QString(c)});
    }
    return parts;
}

// Compares digits as text, so a long run cannot overflow an integer. Leading zeros are dropped
// down to the last digit, then the longer number wins: "010" against "9" becomes "10" against "9"
// and returns 1.
int compareNumbers(const QString& a, const QString& b) {
    QString x = a, y = b;
    while (x.size() > 1 && x.startsWith(QLatin1Char('0'))) x.remove(0, 1);
    while (y.size() > 1 && y.startsWith(QLatin1Char('0'))) y.remove(0, 1);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

}  // namespace

int VexelUpdateChooser::compareVersions(const QString& a, const QString& b) {
    const std::vector<Part> x = split(a);
    const std::vector<Part> y = split(b);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Two separators count as equal whichever characters they are, so "2-1" and "2.1" compare
        // as the same version.
        if (x[i].kind == y[i].kind) {
            int c = 0;
            if (x[i].kind == Kind::Number) c = compareNumbers(x[i].text, y[i].text);
            else if (x[i].kind == Kind::Text) c = QString::compare(x[i].text, y[i].text);
            if (c != 0) return c < 0 ? -1 : 1;
            continue;
        }
        // Different kinds: a number is newer than text (2.1.1 > 2.1b), a separator followed by more is newer
        // than text (2.1.1 > 2.1b), text is older than anything else.
        if (x[i].kind == Kind::Text) return -1;
        if (y[i].kind == Kind::Text) return 1;
        return x[i].kind == Kind::Number ? 1 : -1;
    }
    if (x.size() == y.size()) return 0;
    // The longer one: newer unless what follows is a prerelease text ("2.1" > "2.1b3").
    const bool xLonger = x.size() > y.size();
    // n is the shorter length, so the longer list does have a part there. For "2.1" against
    // "2.1.0" that part is a separator, not text, and the result is -1: a trailing ".0" makes a
    // version newer.
    const Part& next = xLonger ? x[n] : y[n];
    const bool prerelease = next.kind == Kind::Text;
    return (xLonger != prerelease) ? 1 : -1;
}

bool VexelUpdateChooser::versionIsOnBetaChannel(const QString& version) {
    // The match is case-sensitive and looks anywhere in the string.
    return version.contains(QLatin1Char('b')) || version.contains(QLatin1Char('a')) || version.contains(QStringLiteral("rc"));
}

bool VexelUpdateChooser::hostSupportsItem(const Item& item, const QString& systemVersion) {
    // Both bounds are inclusive. A maximum of "24" still rejects "24.04", because the longer
    // version counts as newer.
    const bool minimumPasses = item.minimumSystemVersion.isEmpty() || compareVersions(item.minimumSystemVersion, systemVersion) <= 0;
    const bool maximumPasses = item.maximumSystemVersion.isEmpty() || compareVersions(item.maximumSystemVersion, systemVersion) >= 0;
    return minimumPasses && maximumPasses;
}

std::optional<VexelUpdateChooser::Item> VexelUpdateChooser::bestValidItem(const std::vector<Item>& feed, bool betaChannel,
                                                                          const QString& systemVersion) {
    const std::optional<std::size_t> index = bestValidIndex(feed, betaChannel, systemVersion);
    if (!index) return std::nullopt;
    return feed[*index];
}

std::optional<std::size_t> VexelUpdateChooser::bestValidIndex(const std::vector<Item>& feed, bool betaChannel,
                                                              const QString& systemVersion) {
    std::optional<std::size_t> kept;
    for (std::size_t i = 0; i < feed.size(); ++i) {
        const Item& item = feed[i];
        if (!hostSupportsItem(item, systemVersion)) continue;
        if (betaChannel && !versionIsOnBetaChannel(item.version)) continue;
        // Only a strictly newer version replaces the kept one, which is why the earlier of two
        // equal items stays.
        if (!kept || compareVersions(feed[*kept].version, item.version) < 0) kept = i;
    }
    return kept;
}
