/*
 * Supplies the kernel text and the input and control names of a filter that recolours one image
 * while a second image turns the hue.
 */
#include "app/modules/filters/VexelFilterColorizerHueMod.h"

namespace {

// kernels/VexelFilterColorizerHueMod.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQ29sb3VycyB0aGUgaW5wdXQncyBicmlnaHRuZXNzIHdpdGggYSBodWUgKHR1cm5lZCBieSB0aGUgbW9kdWxhdGlvbiBp"
    "bnB1dCkgYW5kIGEgc2F0dXJhdGlvbjoKLy8gKGgsIHMsIHYpIHRvIFJHQiB3aXRoIGggMCByZWQsIDEvMyBncmVlbiwgMi8z"
    "IGJsdWUuCnZvaWQgbWFpbigpIHsKICB2ZWMzIGMgPSB0ZXh0dXJlKGt4X2lucHV0LCBreF9sb2NhdGlvbikucmdiOwogIHZl"
    "YzMgbSA9IHRleHR1cmUoa3hfaW5wdXRIdWVNb2QsIGt4X2xvY2F0aW9uKS5yZ2I7CiAgZmxvYXQgdiA9IG1heChjLnIsIG1h"
    "eChjLmcsIGMuYikpOwogIGZsb2F0IGggPSBtb2Qoa3hfaHVlICsgbWF4KG0uciwgbWF4KG0uZywgbS5iKSkgKiBreF9odWVN"
    "b2RBbW91bnQsIDEuMCk7CiAgdmVjMyBxID0gYWJzKGZyYWN0KHZlYzMoaCkgKyB2ZWMzKDEuMCwgMi4wIC8gMy4wLCAxLjAg"
    "LyAzLjApKSAqIDYuMCAtIDMuMCk7CiAga3hfb3V0cHV0ID0gdiAqIG1peCh2ZWMzKDEuMCksIGNsYW1wKHEgLSAxLjAsIDAu"
    "MCwgMS4wKSwga3hfc2F0dXJhdGlvbik7Cn0K"
    // kernel-base64-end
    ;

}  // namespace

// The array ends in a NUL that is not base64, so one byte is taken off its size; an absent result
// becomes an empty source.
std::string VexelFilterColorizerHueMod::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterColorizerHueMod::inputNames() { return {"input", "inputHueMod"}; }
// Hue counts in whole turns: hue 0.9 plus a brightness of 0.5 times an amount of 0.4 makes 1.1,
// which wraps to 0.1.
std::vector<std::string> VexelFilterColorizerHueMod::controlNames() { return {"hue", "saturation", "hueModAmount"}; }
