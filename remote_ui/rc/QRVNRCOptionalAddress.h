#pragma once
// An engine address or none: the address a target was announced under, the selected address. Plain value;
// GUI thread.

#include <cstdint>

class QRVNRCOptionalAddress {
public:
    static QRVNRCOptionalAddress withAddress(std::uint16_t address) { return QRVNRCOptionalAddress(true, address); }
    static QRVNRCOptionalAddress none() { return QRVNRCOptionalAddress(false, 0); }
    QRVNRCOptionalAddress() = default;

    // The address; 0 when none.
    std::uint16_t unwrap() const { return inner_; }
    bool isSome() const { return occupied_; }
    bool isNone() const { return !occupied_; }
    // True only when both hold an address and the addresses are equal.
    bool isSomeAndEqualTo(const QRVNRCOptionalAddress& other) const {
        return occupied_ && other.occupied_ && inner_ == other.inner_;
    }
    bool isSomeAndEqualToAddress(std::uint16_t address) const { return occupied_ && inner_ == address; }

private:
    QRVNRCOptionalAddress(bool occupied, std::uint16_t inner) : occupied_(occupied), inner_(occupied ? inner : 0) {}
    bool occupied_ = false;
    std::uint16_t inner_ = 0;
};
