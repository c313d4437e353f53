/*
 * Supplies the kernel text, names and centre of the folding filter. Count and angle travel as
 * named controls, while the centre goes through a separate vector uniform and is also kept in a
 * member, so setCenter has to write both.
 */
#include "app/modules/filters/VexelFilterKaleidoscope.h"

#include "platform/kestrix/KXVector2.h"

namespace {

// kernels/VexelFilterKaleidoscope.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gRm9sZHMgdGhlIGlucHV0IGludG8gZmxvb3IoY291bnQpIG1pcnJvcmVkIHdlZGdlcyBhYm91dCB0aGUgY2VudHJlLCB0"
    "dXJuZWQgYnkgYGFuZ2xlYDsgYmVsb3cgb25lCi8vIGRpdmlzaW9uIGEgcGxhaW4gcm90YXRpb24sIGF0IHplcm8gdGhlIGlu"
    "cHV0IGl0c2VsZi4gUG9pbnRzIGJleW9uZCBhbiBlZGdlIG1pcnJvciBiYWNrIGluLgpjb25zdCBmbG9hdCBrVHdvUGkgPSA2"
    "LjI4MzE4NTMwNzE4OwoKdm9pZCBtYWluKCkgewogIHZlYzIgTCA9IGt4X2xvY2F0aW9uOwogIHZlYzIgQyA9IGt4X2NlbnRl"
    "clZlY3RvcjsKICB2ZWMyIHAgPSBMIC0gQzsKICBmbG9hdCByID0gbGVuZ3RoKHApOwogIC8vIFRoZSBhZGRlZCB0dXJuIGtl"
    "ZXBzIHRoZSBzZWFtIG9mZiB0aGUgc2NyZWVuIGF0IHplcm8gZGl2aXNpb25zOyB0aGUgY2VudHJlIGhhcyBubyBkaXJlY3Rp"
    "b24uCiAgZmxvYXQgYSA9IChyID4gMC4wID8gYXRhbihwLnksIHAueCkgOiAwLjApICsga3hfYW5nbGUgKyBrVHdvUGk7CiAg"
    "aWYgKGt4X2NvdW50IDwgMS4wKSB7CiAgICAvLyBEZWNpZGVkIGJlZm9yZSB0aGUgd2VkZ2Ugd2lkdGggaXMgY29tcHV0ZWQ6"
    "IGZsb29yKGNvdW50KSBpcyAwIGhlcmUuCiAgICBwID0gciAqIHZlYzIoY29zKGFicyhhKSksIHNpbihhYnMoYSkpKTsKICB9"
    "IGVsc2UgewogICAgZmxvYXQgd2VkZ2UgPSBrVHdvUGkgLyBmbG9vcihreF9jb3VudCk7CiAgICBmbG9hdCBrID0gYWJzKG1v"
    "ZChhLCB3ZWRnZSkgLSB3ZWRnZSAqIDAuNSk7CiAgICBwID0gciAqIHZlYzIoY29zKGsgKyBreF9hbmdsZSksIHNpbihrICsg"
    "a3hfYW5nbGUpKTsKICB9CiAgcCArPSBDOwogIHZlYzIgRCA9IGt4X2NvbnRleHREaW1lbnNpb25zOwogIHZlYzIgdCA9IGZs"
    "b29yKHAgLyBEKTsKICB2ZWMyIGZvbGRlZCA9IEQgLSBtb2QocCwgRCk7CiAgaWYgKG1vZCh0LngsIDIuMCkgPT0gMS4wKSBw"
    "LnggPSBmb2xkZWQueDsKICBpZiAobW9kKHQueSwgMi4wKSA9PSAxLjApIHAueSA9IGZvbGRlZC55OwogIGlmIChreF9jb3Vu"
    "dCA9PSAwLjApIHAgPSBMOwogIGt4X291dHB1dCA9IHRleHR1cmUoa3hfaW5wdXQsIHApLnJnYjsKfQo="
    // kernel-base64-end
    ;

}  // namespace

// The centre and `centerVector` both start at (0, 0), the layer's default for vector uniforms.
VexelFilterKaleidoscope::VexelFilterKaleidoscope() = default;

std::string VexelFilterKaleidoscope::kernelSource() {
  return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string());
}
std::vector<std::string> VexelFilterKaleidoscope::inputNames() { return {"input"}; }
// The count may be fractional but folds by its whole part: 5.7 gives 5 wedges of 72 degrees each.
// The angle is in radians, so a quarter turn is about 1.571.
std::vector<std::string> VexelFilterKaleidoscope::controlNames() { return {"count", "angle"}; }
std::vector<std::shared_ptr<KXUniform>> VexelFilterKaleidoscope::otherUniforms() {
  // Declares the vector that setCenter fills by name; both must use the same string. The frame
  // size is not listed because the header asks for that uniform to be created automatically.
  return {KXVector2::vectorWithName("centerVector")};
}

void VexelFilterKaleidoscope::setCenter(double x, double y) {
  // center() answers from this member and centerVector() from the uniform, so writing only one
  // would make the two getters disagree.
  center_ = {x, y};
  setVector("centerVector", x, y);
  // Comes last, so the redraw is requested once both copies hold the new centre.
  setNeedsRedraw(true);
}
