/*
 * Supplies the tint filter's kernel text and the names under which its input and three factors are
 * set and read.
 */
#include "app/modules/filters/VexelFilterColorizer.h"

namespace {

// kernels/VexelFilterColorizer.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gVGludHMgdGhlIGlucHV0OiBlYWNoIGNoYW5uZWwgbXVsdGlwbGllZCBieSBpdHMgZmFjdG9yLgp2b2lkIG1haW4oKSB7"
    "CiAga3hfb3V0cHV0ID0gdGV4dHVyZShreF9pbnB1dCwga3hfbG9jYXRpb24pLnJnYiAqIHZlYzMoa3hfckZhY3Rvciwga3hf"
    "Z0ZhY3Rvciwga3hfYkZhY3Rvcik7Cn0K"
    // kernel-base64-end
    ;

}  // namespace

std::string VexelFilterColorizer::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterColorizer::inputNames() { return {"input"}; }
// These strings must match those the header's accessors pass, such as "rFactor" in setRFactor, so
// rename them together.
std::vector<std::string> VexelFilterColorizer::controlNames() { return {"rFactor", "gFactor", "bFactor"}; }
