/*
 * Checks the whole field text on each edit, so a refused edit never reaches the field. The length
 * limit counts characters, including white space and the sign.
 */
#include "remote_ui/rc/QRVNRCIntegerValueNumberFormatter.h"

#include <QApplication>
#include <QRegularExpression>

QRVNRCIntegerValueNumberFormatter* QRVNRCIntegerValueNumberFormatter::formatterWithMaxLength(std::int32_t maxLength, QObject* parent) {
    auto* formatter = new QRVNRCIntegerValueNumberFormatter(parent);
    formatter->setMaxLength(maxLength);
    return formatter;
}

bool QRVNRCIntegerValueNumberFormatter::isPartialStringValid(const QString& text) const {
    if (text.isEmpty())
        return true;
    if (text.size() > maxLength_)
        return false;
    // At least one digit is required: "-12" and " 7" pass, while "-" alone, "1.5" and "7 " are
    // refused.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+$"));
    return integer.match(text).hasMatch();
}

QValidator::State QRVNRCIntegerValueNumberFormatter::validate(QString& input, int&) const {
    if (isPartialStringValid(input))
        return Acceptable;
    QApplication::beep();
    return Invalid;
}
