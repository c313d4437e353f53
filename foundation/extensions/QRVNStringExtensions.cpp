/*
 * Builds file names and paths and finds free names by counting up. The search hands each candidate
 * to the caller's test and replaces a rejected one with its increment; the short form supplies the
 * numbering increment, which works on text so that numbers of any length can be counted.
 */
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QDir>
#include <QStringList>

QString QRVNStringExtensions::filenameSafe(const QString& name) {
    QString safe = name;
    safe.remove('/');
    safe.remove(':');
    if (safe.isEmpty())
        return QStringLiteral("file");
    if (safe.size() >= 256) {
        qsizetype keep = 255;
        // Index 254 is the last unit kept. If it is the first half of a surrogate pair, 254 units
        // are kept instead of 255.
        if (safe.at(keep - 1).isHighSurrogate())
            --keep;
        safe.truncate(keep);
    }
    return safe;
}

std::optional<QString> QRVNStringExtensions::uniqueIncremented(const QString& name, const Increment& increment, const Test& test) {
    QString candidate = name;
    // There is no limit on attempts: the loop ends only when the test accepts or gives up.
    for (qsizetype index = 0;; ++index) {
        const int verdict = test(candidate);
        if (verdict == static_cast<int>(Verdict::Accept))
            return candidate;
        if (verdict != static_cast<int>(Verdict::TryNext))
            return std::nullopt;
        candidate = increment(candidate, index);
    }
}

std::optional<QString> QRVNStringExtensions::uniqueIncremented(const QString& name, const Test& test) {
    return uniqueIncremented(name, [](const QString& candidate, qsizetype) { return incrementedName(candidate); }, test);
}

namespace {

bool isPlainDigits(const QString& piece) {
    if (piece.isEmpty())
        return false;
    for (QChar c : piece)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Decimal text plus one, without leading zeros and without any width limit.
QString plusOne(const QString& digits) {
    QString number = digits;
    // One digit stays, so "000" becomes "0" and then "1".
    while (number.size() > 1 && number.front() == '0')
        number.remove(0, 1);
    // Carries from the right: in "199" both nines turn to zero and the 1 becomes 2, giving "200".
    // If every digit was a nine, the loop runs out and a leading 1 is added: "99" gives "100".
    qsizetype i = number.size() - 1;
    while (i >= 0) {
        if (number[i] == '9') {
            number[i] = '0';
            --i;
            continue;
        }
        number[i] = QChar(number[i].unicode() + 1);
        return number;
    }
    return "1" + number;
}

} // namespace

QString QRVNStringExtensions::incrementedName(const QString& name) {
    QStringList pieces = name.split(' ');
    // Splitting always yields at least one piece, so last() is valid even for an empty name.
    if (isPlainDigits(pieces.last())) {
        pieces.last() = plusOne(pieces.last());
        return pieces.join(' ');
    }
    return name + " 2";
}

QString QRVNStringExtensions::filePathForFolder(const QString& folder, const QString& name, const QString& extension) {
    const QString file = extension.isEmpty() ? name : name + "." + extension;
    return QDir(folder).filePath(file);
}
