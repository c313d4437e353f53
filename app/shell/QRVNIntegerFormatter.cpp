/*
 * Accepts or refuses each edit outright by one scan from left to right, with no intermediate
 * state.
 */
#include "app/shell/QRVNIntegerFormatter.h"

#include <QApplication>

bool QRVNIntegerFormatter::isPartialStringValid(const QString& text) {
    if (text.isEmpty()) return true;
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) ++i;
    // Needs at least one digit and nothing after the digits: " -12" starts its digits at 2 and
    // ends at 4, its size, while "12 " stops at 2 of 3.
    return i > digitsStart && i == text.size();
}

QValidator::State QRVNIntegerFormatter::validate(QString& input, int&) const {
    if (isPartialStringValid(input)) return Acceptable;
    QApplication::beep();
    return Invalid;
}
