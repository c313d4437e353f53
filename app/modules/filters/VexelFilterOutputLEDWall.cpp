/*
 * Supplies the kernel of the square LED wall, decoded from the constant below. Discs of radius
 * 7.23 at a pitch of 24.1 leave 24.1 - 14.46 = 9.64 pixels between the edges of neighbours, the
 * room the glow has to fade in.
 */
#include "app/modules/filters/VexelFilterOutputLEDWall.h"

namespace {

// kernels/VexelFilterOutputLEDWall.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQSB3YWxsIG9mIHJvdW5kIExFRHMgb24gYSBzcXVhcmUgZ3JpZDogb25lIGlucHV0IHNhbXBsZSBwZXIgY2VsbCAoYXQg"
    "aXRzIGNvcm5lciksIGEgbGl0IGRpc2MKLy8gd2hvc2UgZWRnZSBzb2Z0ZW5zIHdpdGggYnJpZ2h0bmVzcyBhbmQgYSBnbG93"
    "IGFyb3VuZCBpdC4KY29uc3QgZmxvYXQga1NwYWNpbmcgPSAyNC4xOwpjb25zdCBmbG9hdCBrU2l6ZSA9IDAuMzsKY29uc3Qg"
    "ZmxvYXQga1JhZGl1cyA9IGtTcGFjaW5nICoga1NpemU7CmNvbnN0IGZsb2F0IGtCbHVyTWluID0gMC43Owpjb25zdCBmbG9h"
    "dCBrQmx1ck1heCA9IGtSYWRpdXMgKiAwLjM7CmNvbnN0IGZsb2F0IGtHbG93TWluID0gMC4wOwpjb25zdCBmbG9hdCBrR2xv"
    "d01heCA9IDAuNTsKY29uc3QgZmxvYXQga0dsb3dTcHJlYWQgPSAwLjQ1OwoKdm9pZCBtYWluKCkgewogIHZlYzIgcCA9IGds"
    "X0ZyYWdDb29yZC54eTsKICB2ZWMyIG9mZnNldCA9IG1vZChwLCB2ZWMyKGtTcGFjaW5nKSk7CiAgdmVjMyBzcmMgPSB0ZXh0"
    "dXJlKGt4X2lucHV0LCBreF90b0lucHV0Q29vcmRzKHAgLSBvZmZzZXQpKS5yZ2I7CiAgZmxvYXQgZCA9IGxlbmd0aChvZmZz"
    "ZXQgLSB2ZWMyKGtTcGFjaW5nICogMC41KSk7CiAgZmxvYXQgbHVtYSA9IGRvdChzcmMsIHZlYzMoMC4yOTksIDAuNTg3LCAw"
    "LjExNCkpOwogIGZsb2F0IGJsdXIgPSBsdW1hICogKGtCbHVyTWF4IC0ga0JsdXJNaW4pICsga0JsdXJNaW47CiAgZmxvYXQg"
    "bGVkID0gMS4wIC0gc21vb3Roc3RlcChrUmFkaXVzIC0gYmx1ciwga1JhZGl1cywgZCk7CiAgZmxvYXQgZ2xvdyA9IChsdW1h"
    "ICogKGtHbG93TWF4IC0ga0dsb3dNaW4pICsga0dsb3dNaW4pICoKICAgICAgICAgICAgICAgKDEuMCAtIHNtb290aHN0ZXAo"
    "a1JhZGl1cyAqICgxLjAgLSBrR2xvd1NwcmVhZCAqIDAuMjUpLCBrUmFkaXVzICogKDEuMCArIGtHbG93U3ByZWFkKSwgZCkp"
    "OwogIGt4X291dHB1dCA9IG1pbigxLjAsIGxlZCArIGdsb3cpICogc3JjICogMS4yOwp9Cg=="
    // kernel-base64-end
    ;

}  // namespace

// The text is decoded again at each call, as nothing here keeps the result. The unnamed namespace
// gives `kKernel` internal linkage, so the other filters can use the same name for their own text
// without a clash at link time.
std::string VexelFilterOutputLEDWall::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
