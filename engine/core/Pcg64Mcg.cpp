/*
 * Multiplies a 128-bit state on each draw and folds it to 64 bits, derives doubles from those
 * draws, and takes system seeds from getrandom.
 */
#include "engine/core/Pcg64Mcg.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace hzx_core::random {

namespace {

// 0x2360ED051FC65DA4_4385DF649FCCF645, the standard 128-bit PCG multiplier.
constexpr std::uint64_t kMultiplierHigh = 0x2360ED051FC65DA4ULL;
constexpr std::uint64_t kMultiplierLow = 0x4385DF649FCCF645ULL;

}  // namespace

// Seeds that differ only in the lowest bit of seedLow give the same sequence: 6 and 7 both start
// from 7.
Pcg64Mcg::Pcg64Mcg(std::uint64_t seedHigh, std::uint64_t seedLow)
    : state_((static_cast<State>(seedHigh) << 64) | static_cast<State>(seedLow | 1ULL)) {}

Pcg64Mcg Pcg64Mcg::fromSystemEntropy() {
  const std::uint64_t high = systemRandomU64();
  const std::uint64_t low = systemRandomU64();
  return Pcg64Mcg(high, low);
}

std::uint64_t Pcg64Mcg::nextU64() {
  const State multiplier = (static_cast<State>(kMultiplierHigh) << 64) | static_cast<State>(kMultiplierLow);
  state_ *= multiplier;
  const auto rotation = static_cast<unsigned>(state_ >> 122);
  const auto folded = static_cast<std::uint64_t>(state_ >> 64) ^ static_cast<std::uint64_t>(state_);
  // With rotation 0 the mask turns a shift by 64, which is undefined, into a shift by 0, and the
  // result is simply the folded value.
  return (folded >> rotation) | (folded << ((64u - rotation) & 63u));
}

double Pcg64Mcg::nextUnitInclusive() {
  constexpr double kLargest = static_cast<double>((1ULL << 52) - 1);
  // 52 bits fit a double exactly, so an all-ones draw gives exactly 1.0.
  return static_cast<double>(nextU64() >> 12) / kLargest;
}

std::uint64_t systemRandomU64() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered bytes, so the same remainder is
      // requested again.
      if (errno == EINTR) continue;
      std::fputs("the system's random source is unavailable\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  return value;
}

}  // namespace hzx_core::random
