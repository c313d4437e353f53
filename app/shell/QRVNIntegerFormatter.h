#pragma once
// Keeps a text field to one whole number: an empty text, or optional leading white space, an optional
// sign and decimal digits to the end. Any other edit is refused with the system beep. GUI thread.

#include <QValidator>

class QRVNIntegerFormatter : public QValidator {
public:
    using QValidator::QValidator;
    // Whether the text is a whole number as above (empty counts).
    static bool isPartialStringValid(const QString& text);
    State validate(QString& input, int& pos) const override;
};
