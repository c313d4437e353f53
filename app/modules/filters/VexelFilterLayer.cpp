/*
 * Supplies the kernel text and names of a three-layer key in which the bottom layer has no
 * threshold and fills whatever the upper two leave open.
 */
#include "app/modules/filters/VexelFilterLayer.h"

namespace {

// kernels/VexelFilterLayer.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQyBvdmVyIEIgb3ZlciBBOiBhIGxheWVyIHNob3dzIHdoZXJlIGl0cyBicmlnaHRlc3QgY2hhbm5lbCBwYXNzZXMgaXRz"
    "IHRocmVzaG9sZCwgZXZlcnl3aGVyZSBhdCBhCi8vIHRocmVzaG9sZCBvZiBleGFjdGx5IDAuCnZvaWQgbWFpbigpIHsKICB2"
    "ZWMzIGEgPSB0ZXh0dXJlKGt4X2lucHV0QSwga3hfbG9jYXRpb24pLnJnYjsKICB2ZWMzIGIgPSB0ZXh0dXJlKGt4X2lucHV0"
    "Qiwga3hfbG9jYXRpb24pLnJnYjsKICB2ZWMzIGMgPSB0ZXh0dXJlKGt4X2lucHV0Qywga3hfbG9jYXRpb24pLnJnYjsKICB2"
    "ZWMzIHJlc3VsdCA9IGE7CiAgaWYgKG1heChiLnIsIG1heChiLmcsIGIuYikpID4ga3hfdGhyZXNoQiB8fCBreF90aHJlc2hC"
    "ID09IDAuMCkgcmVzdWx0ID0gYjsKICBpZiAobWF4KGMuciwgbWF4KGMuZywgYy5iKSkgPiBreF90aHJlc2hDIHx8IGt4X3Ro"
    "cmVzaEMgPT0gMC4wKSByZXN1bHQgPSBjOwogIGt4X291dHB1dCA9IHJlc3VsdDsKfQo="
    // kernel-base64-end
    ;

}  // namespace

std::string VexelFilterLayer::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterLayer::inputNames() { return {"inputA", "inputB", "inputC"}; }
// The comparison is strict: at 0.3, a pixel of (0.2, 0.5, 0.1) shows because 0.5 exceeds it, while
// one peaking at exactly 0.3 does not. Exactly 0 is a special case that lets even black pixels
// cover the layers below.
std::vector<std::string> VexelFilterLayer::controlNames() { return {"threshB", "threshC"}; }
