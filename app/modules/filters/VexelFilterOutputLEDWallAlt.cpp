/*
 * Supplies the kernel of the staggered LED wall, a text of its own that shares nothing with the
 * square wall's, so a change meant for both has to be made in both. The half-cell offset is 12.05
 * pixels, and radius 9.64 leaves 24.1 - 19.28 = 4.82 pixels between neighbours in a row.
 */
#include "app/modules/filters/VexelFilterOutputLEDWallAlt.h"

namespace {

// kernels/VexelFilterOutputLEDWallAlt.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQSB3YWxsIG9mIHJvdW5kIExFRHMgd2hvc2Ugb2RkIHJvd3Mgc2l0IGhhbGYgYSBjZWxsIHRvIHRoZSBzaWRlOyBvdGhl"
    "cndpc2UgYXMgdGhlIHNxdWFyZSB3YWxsLAovLyB3aXRoIGxhcmdlciBMRURzLgpjb25zdCBmbG9hdCBrU3BhY2luZyA9IDI0"
    "LjE7CmNvbnN0IGZsb2F0IGtIYWxmU3BhY2luZyA9IGtTcGFjaW5nICogMC41Owpjb25zdCBmbG9hdCBrU2l6ZSA9IDAuNDsK"
    "Y29uc3QgZmxvYXQga1JhZGl1cyA9IGtTcGFjaW5nICoga1NpemU7CmNvbnN0IGZsb2F0IGtCbHVyTWluID0gMC43Owpjb25z"
    "dCBmbG9hdCBrQmx1ck1heCA9IGtSYWRpdXMgKiAwLjM7CmNvbnN0IGZsb2F0IGtHbG93TWluID0gMC4wOwpjb25zdCBmbG9h"
    "dCBrR2xvd01heCA9IDAuNTsKY29uc3QgZmxvYXQga0dsb3dTcHJlYWQgPSAwLjQ1OwoKdm9pZCBtYWluKCkgewogIHZlYzIg"
    "cCA9IGdsX0ZyYWdDb29yZC54eTsKICBmbG9hdCByb3cgPSBmbG9vcihwLnkgLyBrU3BhY2luZyk7CiAgZmxvYXQgc2hpZnQg"
    "PSBtb2Qocm93LCAyLjApICoga0hhbGZTcGFjaW5nOwogIHZlYzIgb2Zmc2V0ID0gbW9kKHAgKyB2ZWMyKHNoaWZ0LCAwLjAp"
    "LCB2ZWMyKGtTcGFjaW5nKSk7CiAgdmVjMyBzcmMgPSB0ZXh0dXJlKGt4X2lucHV0LCBreF90b0lucHV0Q29vcmRzKHAgLSBv"
    "ZmZzZXQpKS5yZ2I7CiAgZmxvYXQgZCA9IGxlbmd0aChvZmZzZXQgLSB2ZWMyKGtIYWxmU3BhY2luZykpOwogIGZsb2F0IGx1"
    "bWEgPSBkb3Qoc3JjLCB2ZWMzKDAuMjk5LCAwLjU4NywgMC4xMTQpKTsKICBmbG9hdCBibHVyID0gbHVtYSAqIChrQmx1ck1h"
    "eCAtIGtCbHVyTWluKSArIGtCbHVyTWluOwogIGZsb2F0IGxlZCA9IDEuMCAtIHNtb290aHN0ZXAoa1JhZGl1cyAtIGJsdXIs"
    "IGtSYWRpdXMsIGQpOwogIGZsb2F0IGdsb3cgPSAobHVtYSAqIChrR2xvd01heCAtIGtHbG93TWluKSArIGtHbG93TWluKSAq"
    "CiAgICAgICAgICAgICAgICgxLjAgLSBzbW9vdGhzdGVwKGtSYWRpdXMgKiAoMS4wIC0ga0dsb3dTcHJlYWQgKiAwLjI1KSwg"
    "a1JhZGl1cyAqICgxLjAgKyBrR2xvd1NwcmVhZCksIGQpKTsKICBreF9vdXRwdXQgPSBtaW4oMS4wLCBsZWQgKyBnbG93KSAq"
    "IHNyYyAqIDEuMjsKfQo="
    // kernel-base64-end
    ;

}  // namespace

// Four base64 characters carry three bytes, so a single character lost from the constant shifts
// all that follows it; the text is better encoded anew than edited by hand. A failed decode
// reaches the caller as an empty string, not as an error.
std::string VexelFilterOutputLEDWallAlt::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
