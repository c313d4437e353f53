#pragma once
// One engine address (unsigned 16 bits) as a value: equal to another with the same address, hashed by it.
// Plain value; GUI thread.

#include <cstdint>
#include <functional>

class QRVNRCAddressObject {
public:
    QRVNRCAddressObject() = default;
    explicit QRVNRCAddressObject(std::uint16_t address) : inner_(address) {}
    static QRVNRCAddressObject withAddress(std::uint16_t address) { return QRVNRCAddressObject(address); }

    std::uint16_t unwrap() const { return inner_; }
    bool isEqualToAddress(std::uint16_t address) const { return inner_ == address; }
    bool isEqualToAddressObject(const QRVNRCAddressObject& other) const { return inner_ == other.inner_; }
    friend bool operator==(const QRVNRCAddressObject&, const QRVNRCAddressObject&) = default;

private:
    std::uint16_t inner_ = 0;
};

template <>
struct std::hash<QRVNRCAddressObject> {
    std::size_t operator()(const QRVNRCAddressObject& a) const noexcept { return a.unwrap(); }
};
