/*
 * Supplies the LCD panel kernel by decoding a constant held here; no other state is involved. With
 * 3-by-4 blocks, an output of 1920 by 1080 pixels shows 640 by 270 input samples.
 */
#include "app/modules/filters/VexelFilterOutputLCD.h"

namespace {

// kernels/VexelFilterOutputLCD.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gTENEIHBhbmVsOiBldmVyeSAzLWJ5LTQgYmxvY2sgb2Ygb3V0cHV0IHBpeGVscyBzaG93cyBvbmUgaW5wdXQgc2FtcGxl"
    "IHRocm91Z2ggYSBzdWItcGl4ZWwgbWFzawovLyAocmVkLCBibHVlLCBncmVlbiBjb2x1bW5zLCB0aGUgb3RoZXIgY2hhbm5l"
    "bHMgYXQgaGFsZiksIHdpdGggYSBkYXJrZXIgZmlyc3QgbGluZSBwZXIgYmxvY2suCmNvbnN0IHZlYzIga0NlbGwgPSB2ZWMy"
    "KDEuMCwgMy4wKTsKY29uc3QgZmxvYXQga0Ftb3VudCA9IDAuNTsKY29uc3QgZmxvYXQga1Jvd0Ftb3VudCA9IGtBbW91bnQg"
    "KiAwLjE7CmNvbnN0IGZsb2F0IGtJbnZlcnNlQW1vdW50ID0gMS4wIC0ga0Ftb3VudDsKCnZvaWQgbWFpbigpIHsKICB2ZWMy"
    "IHAgPSBnbF9GcmFnQ29vcmQueHk7CiAgdmVjMiBibG9jayA9IGtDZWxsICogdmVjMigzLjAsIDEuMCkgKyB2ZWMyKDAuMCwg"
    "MS4wKTsKICB2ZWMyIHQgPSBwIC0gbW9kKHAsIGJsb2NrKTsKICB2ZWMzIHNyYyA9IHRleHR1cmUoa3hfaW5wdXQsIGt4X3Rv"
    "SW5wdXRDb29yZHModCkpLnJnYjsKICBmbG9hdCBjID0gZmxvb3IocC54IC8ga0NlbGwueCk7CiAgdmVjMyBtYXNrID0gdmVj"
    "MyhzdGVwKG1vZChjLCAzLjApLCAwLjUpLCBzdGVwKG1vZChjICsgMS4wLCAzLjApLCAwLjUpLCBzdGVwKG1vZChjICsgMi4w"
    "LCAzLjApLCAwLjUpKSAqIGtBbW91bnQgKwogICAgICAgICAgICAgIGtJbnZlcnNlQW1vdW50OwogIGZsb2F0IHJvd1Rlcm0g"
    "PSAxLjAgLSBzdGVwKG1vZChwLnksIDQuMCksIDAuNSk7CiAgbWFzayAqPSByb3dUZXJtICoga1Jvd0Ftb3VudCArICgxLjAg"
    "LSBrUm93QW1vdW50KTsKICBreF9vdXRwdXQgPSAxLjU1ICogc3JjICogbWFzazsKfQo="
    // kernel-base64-end
    ;

}  // namespace

// `kKernel` has to stay an array: the adjacent literals join into one, and sizeof then measures
// the whole text. Were it a pointer, sizeof would give the pointer's size, and 8 - 1 = 7
// characters would be decoded on a 64-bit build.
std::string VexelFilterOutputLCD::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
