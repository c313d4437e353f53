// The core context's random source: PCG-64 in its multiplicative-congruential form (128-bit
// state, the standard 128-bit PCG multiplier, XSL-RR output to 64 bits). Owned by one context and
// used only on its thread.
#pragma once

#include <cstdint>

namespace hzx_core::random {

class Pcg64Mcg {
 public:
  // state = the 128 seed bits (high, low), with the low bit forced to 1 (an MCG needs an odd state).
  Pcg64Mcg(std::uint64_t seedHigh, std::uint64_t seedLow);

  // Seeded with 128 bits from the system's random source.
  static Pcg64Mcg fromSystemEntropy();

  // Advances the state, then outputs the XSL-RR of the new state.
  std::uint64_t nextU64();

  // A uniform sample on [0, 1] with both ends reachable: the top 52 bits of the next output
  // divided by 2^52 - 1.
  double nextUnitInclusive();

 private:
  __extension__ typedef unsigned __int128 State;
  State state_;
};

// 64 bits from the system's random source (getrandom); used to seed generators and hash maps.
std::uint64_t systemRandomU64();

}  // namespace hzx_core::random
