/*
 * Wraps a std::string as a model object whose equality and hash follow the current text, while the
 * growable flag, fixed at construction, only selects the class name reported.
 */
#pragma once
// A text value (UTF-8). A growable string is written by the archivers as an object of its own.

#include "foundation/model/QRVNObject.h"

#include <string>

class QRVNString final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::String;
    explicit QRVNString(std::string value = {}, bool growable = false) : QRVNObject(kValueKind), value_(std::move(value)), growable_(growable) {}
    // The result is not growable; call the constructor with true for that.
    static std::shared_ptr<QRVNString> make(std::string value) { return std::make_shared<QRVNString>(std::move(value)); }

    const std::string& value() const { return value_; }
    // Changes hashValue() too, so a string held in a hash-indexed collection such as QRVNSet must
    // not be altered there.
    void setValue(std::string value) { value_ = std::move(value); }
    bool isGrowable() const { return growable_; }

    std::string className() const override { return growable_ ? "NSMutableString" : "NSString"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override;
    std::string description() const override { return value_; }

private:
    std::string value_;
    bool growable_;
};
