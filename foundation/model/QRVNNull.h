#pragma once
// The null object: one shared instance that stands for "no value" inside collections and records.

#include "foundation/model/QRVNObject.h"

class QRVNNull final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Null;
    QRVNNull() : QRVNObject(kValueKind) {}
    static std::shared_ptr<QRVNNull> null();
    static bool isNull(const QRVNObjectRef& object);

    std::string className() const override { return "NSNull"; }
    bool isEqual(const QRVNObject& other) const override { return dynamic_cast<const QRVNNull*>(&other) != nullptr; }
    std::size_t hashValue() const override { return 0x6e756c6c; }
};
