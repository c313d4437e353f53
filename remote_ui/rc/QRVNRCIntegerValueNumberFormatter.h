#pragma once
// The integer fields of the mapping editor: an edit is accepted when the field would be empty, or at most
// maxLength characters reading in full as one integer (leading white space and a sign allowed); any other
// edit is refused with the system beep. GUI thread.

#include <QValidator>

#include <cstdint>
#include <limits>

class QRVNRCIntegerValueNumberFormatter : public QValidator {
public:
    explicit QRVNRCIntegerValueNumberFormatter(QObject* parent = nullptr) : QValidator(parent) {}
    static QRVNRCIntegerValueNumberFormatter* formatterWithMaxLength(std::int32_t maxLength, QObject* parent = nullptr);

    std::int32_t maxLength() const { return maxLength_; }
    void setMaxLength(std::int32_t maxLength) { maxLength_ = maxLength; }

    // The partial-string check without the beep.
    bool isPartialStringValid(const QString& text) const;
    State validate(QString& input, int& pos) const override;

private:
    std::int32_t maxLength_ = std::numeric_limits<std::int32_t>::max();
};
