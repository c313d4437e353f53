/*
 * Merges three separately supplied images into one through a kernel decoded from the constant
 * below.
 */
#include "app/modules/filters/VexelFilterYUVCombiner.h"

namespace {

// kernels/VexelFilterYUVCombiner.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQnJpZ2h0bmVzcyBmcm9tIFksIGNvbG91ciBkaWZmZXJlbmNlIGZyb20gVSAoQ2IpIGFuZCBWIChDciksIGVhY2ggdGhl"
    "IGJyaWdodGVzdCBjaGFubmVsIG9mIGl0cwovLyBpbnB1dCwgY2VudHJlZCBvbiAwLjU7IGZ1bGwtcmFuZ2UgWUNiQ3IgdG8g"
    "UkdCLCBub3QgY2xhbXBlZC4Kdm9pZCBtYWluKCkgewogIHZlYzMgY3kgPSB0ZXh0dXJlKGt4X2lucHV0WSwga3hfbG9jYXRp"
    "b24pLnJnYjsKICB2ZWMzIGN1ID0gdGV4dHVyZShreF9pbnB1dFUsIGt4X2xvY2F0aW9uKS5yZ2I7CiAgdmVjMyBjdiA9IHRl"
    "eHR1cmUoa3hfaW5wdXRWLCBreF9sb2NhdGlvbikucmdiOwogIGZsb2F0IHkgPSBtYXgoY3kuciwgbWF4KGN5LmcsIGN5LmIp"
    "KTsKICBmbG9hdCB1ID0gbWF4KGN1LnIsIG1heChjdS5nLCBjdS5iKSkgLSAwLjU7CiAgZmxvYXQgdiA9IG1heChjdi5yLCBt"
    "YXgoY3YuZywgY3YuYikpIC0gMC41OwogIGt4X291dHB1dCA9IHZlYzMoeSArIDEuNDAyICogdiwgeSAtIDAuMzQ0MTQgKiB1"
    "IC0gMC43MTQxNCAqIHYsIHkgKyAxLjc3MiAqIHUpOwp9Cg=="
    // kernel-base64-end
    ;

}  // namespace

// The terminator is excluded from the length, and a decode without a value becomes an empty
// string.
std::string VexelFilterYUVCombiner::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
// Each image is bound by its name, so renaming one here also means renaming it in the encoded
// kernel and wherever the input is set.
std::vector<std::string> VexelFilterYUVCombiner::inputNames() { return {"inputY", "inputU", "inputV"}; }
