/*
 * Supplies the oscillator's kernel text and control names, and turns the sync setting into the
 * values the kernel takes. One call to setSync writes three controls: the setting itself and the
 * cosine and sine of the angle derived from it. The trigonometry is thus done once per change of
 * sync on the processor, not for each pixel.
 */
#include "app/modules/filters/VexelFilterOscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    "Mi4wKSB7CiAgICAvLyBUdXJuZWQgYmFjayBieSBjbGFtcChzeW5jIC0gMSwgMCwgMSkgcXVhcnRlciB0dXJucyBhYm91dCB0"
    "aGUgY29ybmVyOyB0aGUgdHVybidzIGNvc2luZSBhbmQgc2luZQogICAgLy8gY29tZSB3aXRoIGBzeW5jYCAoa3hfc3luY0Nv"
    "cywga3hfc3luY1NpbiksIHNvIG5vIHBpeGVsIHdvcmtzIG91dCBhbiBhbmdsZSBvZiBpdHMgb3duLgogICAgdmVjMiBkID0g"
    "a3hfbG9jYXRpb24gLSB2ZWMyKDAuMCwgSCk7CiAgICBwb3MgPSB2ZWMyKGQueCAqIGt4X3N5bmNDb3MgKyBkLnkgKiBreF9z"
    "eW5jU2luLCBkLnkgKiBreF9zeW5jQ29zIC0gZC54ICoga3hfc3luY1NpbikgKyB2ZWMyKDAuMCwgSCk7CiAgfQogIGZsb2F0"
    "IGxpbmVBYnMgPSAoSCAtIGt4X2xvY2F0aW9uLnkpIC8gSDsKICBmbG9hdCBwaXhlbEFicyA9IGt4X2xvY2F0aW9uLnggLyAo"
    "VyAqIEgpOwogIGZsb2F0IGxpbmUgPSAoSCAtIHBvcy55KSAvIEg7CiAgZmxvYXQgcGl4ZWwgPSBwb3MueCAvIChXICogSCk7"
    "CiAgLy8gQ3ljbGVzIGluIG9uZSBmcmFtZSwgYmxlbmRlZCBkb3duIHRoZSBmcmFtZSBmcm9tIGxhc3QgZnJhbWUncyBmcmVx"
    "dWVuY3kgdG8gdGhpcyBmcmFtZSdzLgogIGZsb2F0IGN5Y2xlcyA9IGt4X2ZyYW1lVGltZSAqIG1peChreF9vbGRGcmVxdWVu"
    "Y3ksIGt4X2ZyZXF1ZW5jeSwgbGluZUFicyArIHBpeGVsQWJzKTsKICBmbG9hdCBsaW5lRmFjdG9yID0ga3hfc3luYyA9PSAy"
    "LjAgPyAwLjAgOiAxLjA7CiAgZmxvYXQgcGhhc2UgPSBreF9waGFzZU9mZnNldCArIChsaW5lICogbGluZUZhY3RvciArIHBp"
    "eGVsKSAqIGN5Y2xlczsKICBmbG9hdCBzYXcgPSAxLjAgLSBtb2QocGhhc2UsIDEuMCk7CiAga3hfb3V0cHV0ID0gdmVjMyhz"
    "YXcpOwp9Cg=="
    // kernel-base64-end
    ;

}  // namespace

std::string VexelFilterOscillator::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
std::vector<std::string> VexelFilterOscillator::controlNames() {
  // syncCos and syncSin are derived from sync and belong to setSync; the three must agree.
  return {"phaseOffset", "frameTime", "frequency", "oldFrequency", "sync", "syncCos", "syncSin"};
}

// Sync should be changed through this method, since setting the "sync" control by name would leave
// the cosine and sine of the previous value in place.
void VexelFilterOscillator::setSync(double value) {
  KXFilter::setControl("sync", value);
  // Maps 1..2 to 0..90 degrees, and the clamp holds values outside that range at the nearer end.
  // For example, 1.5 gives 0.5 times pi/2, or 45 degrees, so cosine and sine are both about 0.707;
  // at 1 or below they are 1 and 0.
  const double turn = std::clamp(value - 1.0, 0.0, 1.0) * (std::numbers::pi / 2.0);
  KXFilter::setControl("syncCos", std::cos(turn));
  KXFilter::setControl("syncSin", std::sin(turn));
}
