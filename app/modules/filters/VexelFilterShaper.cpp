/*
 * Turns a ramp into a waveform with a kernel that takes two images and three amounts. The ramp
 * gives the phase and the second image moves it, before the shape is chosen.
 */
#include "app/modules/filters/VexelFilterShaper.h"

namespace {

// kernels/VexelFilterShaper.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gVHVybnMgdGhlIHJhbXAgaW50byBhIHNrZXdlZCB0cmlhbmdsZSBibGVuZGVkIHdpdGggYSBzaW5lLiBPbmx5IHRoZSBy"
    "ZWQgY2hhbm5lbCBvZiB0aGUgcmFtcCBpcwovLyByZWFkICh0aGUgcmFtcCBpcyBncmV5LCBhIGNhbWVyYSBpbWFnZSBhcnJp"
    "dmVzIGFzIGl0cyBicmlnaHRlc3QgY2hhbm5lbCkuCnZvaWQgbWFpbigpIHsKICB2ZWMzIHMgPSBjbGFtcCh0ZXh0dXJlKGt4"
    "X2lucHV0LCBreF9sb2NhdGlvbikucmdiLCAwLjAwMDAwMDEsIDAuOTk5OTk5OSk7CiAgdmVjMyBtID0gdGV4dHVyZShreF9p"
    "bnB1dFBoYXNlTW9kLCBreF9sb2NhdGlvbikucmdiOwogIGZsb2F0IHBtID0gKDIuMCAqIG1heChtLnIsIG1heChtLmcsIG0u"
    "YikpIC0gMS4wKSAqIGt4X3BoYXNlTW9kQW1vdW50OwogIGZsb2F0IHBoYXNlID0gbW9kKDEuMCAtIHMuciArIHBtLCAxLjAp"
    "OwogIGZsb2F0IHNrZXcgPSBtaW4oa3hfc2F3VHJpRmFjdG9yICogMC41LCAwLjUpOwogIGZsb2F0IHJpc2UgPSBwaGFzZSAv"
    "IG1heChza2V3LCAwLjAwMDAwMDAwMDEpOwogIGZsb2F0IGZhbGwgPSAxLjAgKyBza2V3IC8gKDEuMCAtIHNrZXcpIC0gcGhh"
    "c2UgLyAoMS4wIC0gc2tldyk7CiAgZmxvYXQgdHJpID0gbWl4KGZhbGwsIHJpc2UsIHN0ZXAocGhhc2UsIHNrZXcpKTsKICBm"
    "bG9hdCBzaW5lID0gY2xhbXAoKHNpbigocGhhc2UgLSAwLjI1KSAqIDYuMjgzMTg1MzA3MTgpICsgMS4wKSAvIDIuMCwgMC4w"
    "MDAwMDAxLCAwLjk5OTk5OTkpOwogIGt4X291dHB1dCA9IHZlYzMobWl4KHRyaSwgc2luZSwga3hfdHJpU2luRmFjdG9yKSk7"
    "Cn0K"
    // kernel-base64-end
    ;

}  // namespace

// Decoded at each call from the constant above; the shape settings are not part of the text.
std::string VexelFilterShaper::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
// The ramp comes first, the modulating image second; both strings are also the keys used by the
// header's setters.
std::vector<std::string> VexelFilterShaper::inputNames() { return {"input", "inputPhaseMod"}; }
// With `phaseModAmount` 0.25 the phase moves by at most a quarter of a cycle either way; at 0 the
// second image has no effect.
std::vector<std::string> VexelFilterShaper::controlNames() { return {"sawTriFactor", "triSinFactor", "phaseModAmount"}; }
