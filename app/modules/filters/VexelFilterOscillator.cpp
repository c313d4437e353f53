#include "app/modules/filters/VexelFilterOscillator.h"

namespace {

// kernels/VexelFilterOscillator.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gRmFsbGluZyByYW1wIG92ZXIgdGhlIHJhc3Rlcjogb25lIGN5Y2xlIHBlciAxL2ZyZXF1ZW5jeSBvZiB0aGUgZnJhbWUs"
    "IGxpbmVzIGZyb20gdGhlIHRvcCBhbmQKLy8gcGl4ZWxzIGxlZnQgdG8gcmlnaHQgd2l0aGluIGEgbGluZS4gYHN5bmNgIGJl"
    "dHdlZW4gMSBhbmQgMiB0dXJucyB0aGUgcmFzdGVyIGFib3V0IHRoZSB0b3AtbGVmdAovLyBjb3JuZXIgZnJvbSBsaW5lIHN5"
    "bmMgKDEpIHRvd2FyZHMgdmVydGljYWwgc3luYyAoMik7IGBzeW5jYCBleGFjdGx5IDIgcmVwZWF0cyBldmVyeSBsaW5lLgp2"
    "b2lkIG1haW4oKSB7CiAgZmxvYXQgVyA9IGt4X2NvbnRleHREaW1lbnNpb25zLng7CiAgZmxvYXQgSCA9IGt4X2NvbnRleHRE"
    "aW1lbnNpb25zLnk7CiAgdmVjMiBwb3MgPSBreF9sb2NhdGlvbjsKICBpZiAoa3hfc3luYyA+IDEuMCAmJiBreF9zeW5jIDwg"
    "Mi4wKSB7CiAgICB2ZWMyIGQgPSBreF9sb2NhdGlvbiAtIHZlYzIoMC4wLCBIKTsKICAgIGZsb2F0IHIgPSBsZW5ndGgoZCk7"
    "CiAgICBmbG9hdCBhID0gYXRhbihkLnksIGQueCkgLSBjbGFtcChreF9zeW5jIC0gMS4wLCAwLjAsIDEuMCkgKiAoNi4yODMx"
    "ODUzMDcxOCAvIDQuMCk7CiAgICBwb3MgPSB2ZWMyKHIgKiBjb3MoYSksIHIgKiBzaW4oYSkpICsgdmVjMigwLjAsIEgpOwog"
    "IH0KICBmbG9hdCBsaW5lQWJzID0gKEggLSBreF9sb2NhdGlvbi55KSAvIEg7CiAgZmxvYXQgcGl4ZWxBYnMgPSBreF9sb2Nh"
    "dGlvbi54IC8gKFcgKiBIKTsKICBmbG9hdCBsaW5lID0gKEggLSBwb3MueSkgLyBIOwogIGZsb2F0IHBpeGVsID0gcG9zLngg"
    "LyAoVyAqIEgpOwogIC8vIEN5Y2xlcyBpbiBvbmUgZnJhbWUsIGJsZW5kZWQgZG93biB0aGUgZnJhbWUgZnJvbSBsYXN0IGZy"
    "YW1lJ3MgZnJlcXVlbmN5IHRvIHRoaXMgZnJhbWUncy4KICBmbG9hdCBjeWNsZXMgPSBreF9mcmFtZVRpbWUgKiBtaXgoa3hf"
    "b2xkRnJlcXVlbmN5LCBreF9mcmVxdWVuY3ksIGxpbmVBYnMgKyBwaXhlbEFicyk7CiAgZmxvYXQgbGluZUZhY3RvciA9IGt4"
    "X3N5bmMgPT0gMi4wID8gMC4wIDogMS4wOwogIGZsb2F0IHBoYXNlID0ga3hfcGhhc2VPZmZzZXQgKyAobGluZSAqIGxpbmVG"
    "YWN0b3IgKyBwaXhlbCkgKiBjeWNsZXM7CiAgZmxvYXQgc2F3ID0gMS4wIC0gbW9kKHBoYXNlLCAxLjApOwogIGt4X291dHB1"
    "dCA9IHZlYzMoc2F3KTsKfQo="
    // kernel-base64-end
    ;

}  // namespace

std::string VexelFilterOscillator::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterOscillator::controlNames() { return {"phaseOffset", "frameTime", "frequency", "oldFrequency", "sync"}; }
