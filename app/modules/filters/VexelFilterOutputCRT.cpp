/*
 * Hands over the kernel for the aperture-grille look, kept as encoded text and turned back into
 * source on request.
 */
#include "app/modules/filters/VexelFilterOutputCRT.h"

namespace {

// kernels/VexelFilterOutputCRT.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQ1JUIGFwZXJ0dXJlIGdyaWxsZTogb25lIHBpeGVsLXdpZGUgcmVkLCBibHVlIGFuZCBncmVlbiBzdHJpcGVzLCB0aGUg"
    "b3RoZXIgY2hhbm5lbHMgYXQgMC42Lgpjb25zdCBmbG9hdCBrU3RyaXBlV2lkdGggPSAxLjA7Cgp2b2lkIG1haW4oKSB7CiAg"
    "dmVjMyBzcmMgPSB0ZXh0dXJlKGt4X2lucHV0LCBreF9sb2NhdGlvbikucmdiOwogIGZsb2F0IGMgPSBmbG9vcihnbF9GcmFn"
    "Q29vcmQueCAvIGtTdHJpcGVXaWR0aCk7CiAgdmVjMyBtYXNrID0gdmVjMyhzdGVwKG1vZChjLCAzLjApLCAwLjUpLCBzdGVw"
    "KG1vZChjICsgMS4wLCAzLjApLCAwLjUpLCBzdGVwKG1vZChjICsgMi4wLCAzLjApLCAwLjUpKSAqIDAuNCArIDAuNjsKICBr"
    "eF9vdXRwdXQgPSBzcmMgKiBtYXNrICogMS4zOwp9Cg=="
    // kernel-base64-end
    ;

}  // namespace

// The array's size counts the terminating zero, which is not a base64 character, hence the minus
// one. When decoding yields no value the result is an empty string.
std::string VexelFilterOutputCRT::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
