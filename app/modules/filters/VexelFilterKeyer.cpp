/*
 * Supplies the kernel text and names of a filter that turns an image into a black and white key,
 * with a second image shifting the level being tested.
 */
#include "app/modules/filters/VexelFilterKeyer.h"

namespace {

// kernels/VexelFilterKeyer.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gV2hpdGUgd2hlcmUgdGhlIGlucHV0J3MgcmVkIGNoYW5uZWwsIHNoaWZ0ZWQgYnkgdGhlIG1vZHVsYXRpb24gaW5wdXQs"
    "IGxpZXMgaW4gYSB3aW5kb3cgMC41Ci8vIHdpZGUgd2hvc2UgbWlkZGxlIGBjZW50ZXJgIHNsaWRlcyBmcm9tIGp1c3QgYmVs"
    "b3cgMCB0byBqdXN0IGFib3ZlIDE7IGJsYWNrIGVsc2V3aGVyZS4Kdm9pZCBtYWluKCkgewogIHZlYzMgcyA9IGNsYW1wKHRl"
    "eHR1cmUoa3hfaW5wdXQsIGt4X2xvY2F0aW9uKS5yZ2IsIDAuMDAwMDAwMSwgMC45OTk5OTk5KTsKICB2ZWMzIG0gPSB0ZXh0"
    "dXJlKGt4X3dpZHRoTW9kLCBreF9sb2NhdGlvbikucmdiOwogIGZsb2F0IHNoaWZ0ID0gKDIuMCAqIG1heChtLnIsIG1heCht"
    "LmcsIG0uYikpIC0gMS4wKSAqIGt4X3dpZHRoTW9kQW1vdW50OwogIGZsb2F0IHRyYXZlbCA9IDAuOTUgKyAyLjAgKiAwLjI1"
    "OwogIGZsb2F0IG9mZnNldCA9IC0wLjI1ICsgMC4wMjU7CiAgZmxvYXQgbG93ZXIgPSBreF9jZW50ZXIgKiB0cmF2ZWwgKyBv"
    "ZmZzZXQgLSAwLjI1OwogIGZsb2F0IHVwcGVyID0ga3hfY2VudGVyICogdHJhdmVsICsgb2Zmc2V0ICsgMC4yNTsKICBmbG9h"
    "dCB0ID0gbW9kKHMuciAtIHNoaWZ0LCAxLjApOwogIGt4X291dHB1dCA9IHZlYzMoc3RlcChsb3dlciwgdCkgKiBzdGVwKHQs"
    "IHVwcGVyKSk7Cn0K"
    // kernel-base64-end
    ;

}  // namespace

std::string VexelFilterKeyer::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterKeyer::inputNames() { return {"input", "widthMod"}; }
// The amount scales a shift that runs both ways: at 0.4, a modulation brightness of 1 shifts by
// 0.4, 0.5 by nothing and 0 by -0.4. Despite the name, the window stays 0.5 wide; an amount of 0
// takes the modulation image out of the result.
std::vector<std::string> VexelFilterKeyer::controlNames() { return {"center", "widthModAmount"}; }
