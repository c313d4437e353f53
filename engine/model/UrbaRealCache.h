#pragma once
// The reals one read has made, by their bits, in a small direct-mapped table: numbers never change, so a value met
// again (a default, a snapshot left at zero) is shared instead of made once more. A slot taken by another value is
// simply replaced. For the one-pass readers; one per read.

#include "foundation/model/QRVNNumber.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

class UrbaRealCache {
public:
    std::shared_ptr<QRVNNumber> real(double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const std::size_t at = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 56);
        Slot& slot = slots_[at];
        if (!slot.number || slot.bits != bits) {
            slot.number = QRVNNumber::real(v);
            slot.bits = bits;
        }
        return slot.number;
    }

private:
    struct Slot {
        std::uint64_t bits = 0;
        std::shared_ptr<QRVNNumber> number;
    };
    std::array<Slot, 256> slots_;
};
