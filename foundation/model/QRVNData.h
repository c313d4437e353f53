#pragma once
// A value of raw bytes. Growable data is written by the archivers as an object of its own.

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <vector>

class QRVNData final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Data;
    explicit QRVNData(std::vector<std::uint8_t> bytes = {}, bool growable = false) : QRVNObject(kValueKind), bytes_(std::move(bytes)), growable_(growable) {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& mutableBytes() { return bytes_; }
    bool isGrowable() const { return growable_; }

    std::string className() const override { return growable_ ? "NSMutableData" : "NSData"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override;

private:
    std::vector<std::uint8_t> bytes_;
    bool growable_;
};
