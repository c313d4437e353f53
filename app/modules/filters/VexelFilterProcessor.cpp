/*
 * Combines two images by a kernel steered by three numbers. The kernel text, the input names and
 * the control names are given separately and meet by name, so the three have to agree. The
 * header's setters store values under the same names, from which the layer can feed the kernel.
 */
#include "app/modules/filters/VexelFilterProcessor.h"

namespace {

// kernels/VexelFilterProcessor.glsl as standard base64 (tools/encode-kernels.py writes it).
constexpr char kKernel[] =
    // kernel-base64-begin
    "Ly8gQ29tYmluZXMgdHdvIGltYWdlcyBieSBvbmUgY29udGludW91cyBtb2RlOiAwIFN1bSwgMSBYT1IsIDIgRmFkZSwgMyBT"
    "b2Z0IEtleSwgNCBIYXJkIEtleSwgdmFsdWVzIGluCi8vIGJldHdlZW4gbWl4aW5nIG5laWdoYm91cnMuIGNvbnRyb2xBIGFu"
    "ZCBjb250cm9sQiBzY2FsZSAoYW5kLCBuZWdhdGl2ZSwgaW52ZXJ0KSBlYWNoIGlucHV0IGZpcnN0Lgp2b2lkIG1haW4oKSB7"
    "CiAgdmVjMyBBID0gdGV4dHVyZShreF9pbnB1dEEsIGt4X2xvY2F0aW9uKS5yZ2I7CiAgdmVjMyBCID0gdGV4dHVyZShreF9p"
    "bnB1dEIsIGt4X2xvY2F0aW9uKS5yZ2I7CiAgZmxvYXQgYSA9IGt4X2NvbnRyb2xBOwogIGZsb2F0IGIgPSBreF9jb250cm9s"
    "QjsKICBmbG9hdCBtID0ga3hfbW9kZU9mZnNldDsKCiAgdmVjMyBhUyA9IEEgKiBhOwogIHZlYzMgYUMgPSAoQSAtIDAuNSkg"
    "KiBhICsgMC41OwogIHZlYzMgYVQgPSBBICogYSAtIG1pbihhLCAwLjApOwogIGZsb2F0IGFNYXggPSBtYXgoQS5yLCBtYXgo"
    "QS5nLCBBLmIpKTsKICBmbG9hdCBhTWF4QyA9IChhTWF4IC0gMC41KSAqIGEgKyAwLjU7CgogIHZlYzMgYlMgPSBCICogYjsK"
    "ICB2ZWMzIGJDID0gKEIgLSAwLjUpICogYiArIDAuNTsKICBmbG9hdCBiTWF4ID0gbWF4KEIuciwgbWF4KEIuZywgQi5iKSk7"
    "CiAgZmxvYXQgYk1heFQgPSBiTWF4ICogYiAtIG1pbihiLCAwLjApOwogIGZsb2F0IGJNYXhDID0gKGJNYXggLSAwLjUpICog"
    "YiArIDAuNTsKCiAgZmxvYXQgd1N1bSA9IG1heCgxLjAgLSBtLCAwLjApOwogIGZsb2F0IHdYT1IgPSBtIDwgMS4wID8gbSA6"
    "IG1heCgyLjAgLSBtLCAwLjApOwogIGZsb2F0IHdGYWRlID0gbSA8IDIuMCA/IG1heChtIC0gMS4wLCAwLjApIDogbWF4KDMu"
    "MCAtIG0sIDAuMCk7CiAgZmxvYXQgd0tleSA9IGNsYW1wKG0gLSAyLjAsIDAuMCwgMS4wKTsKICBmbG9hdCBzID0gbWluKG1h"
    "eCg0LjAgLSBtLCAwLjApLCAxLjApOwoKICB2ZWMzIFIgPSBhQyAvIGNsYW1wKGFNYXgsIDAuMDAwMDAxLCAxLjApOwogIC8v"
    "IFdoZXJlIHRoZSByYW1wIGhhcyBubyB3aWR0aCB0aGUga2V5IGlzIGEgdGhyZXNob2xkIGF0IEIncyBsZXZlbCAoc21vb3Ro"
    "c3RlcCBpcyB1bmRlZmluZWQgdGhlcmUpLgogIGZsb2F0IGUwID0gbWF4KGJNYXhDIC0gcyAqIDAuNSwgMC4wKTsKICBmbG9h"
    "dCBLID0gZTAgPCBiTWF4QyA/IHNtb290aHN0ZXAoZTAsIGJNYXhDLCBhTWF4QykgOiBzdGVwKGJNYXhDLCBhTWF4Qyk7Cgog"
    "IHZlYzMgcmVzdWx0ID0gd1N1bSAqIChhUyArIGJTKSArIHdYT1IgKiBhYnMoYUMgLSBiQykgKyB3RmFkZSAqIChhVCAqIGJN"
    "YXhUKSArIHdLZXkgKiBLICogUjsKICBreF9vdXRwdXQgPSBjbGFtcChyZXN1bHQsIDAuMCwgMS4wKTsKfQo="
    // kernel-base64-end
    ;

}  // namespace

// One text serves the whole range of modes, so nothing here depends on the current `modeOffset`.
// The last byte of the array is the string's terminator and is left out of the decoding.
std::string VexelFilterProcessor::kernelSource() { return stringWithBytes(kKernel, sizeof(kKernel) - 1).value_or(std::string()); }
// These strings must match those in `setInputA` and `setInputB`. The two are not interchangeable
// in the key modes, where one image is keyed against the other.
std::vector<std::string> VexelFilterProcessor::inputNames() { return {"inputA", "inputB"}; }
// `modeOffset` is a continuous number, not an index: 2.5 lies halfway between Fade and Soft Key. A
// gain of 1 leaves its input's scale alone, and -1 inverts it.
std::vector<std::string> VexelFilterProcessor::controlNames() { return {"controlA", "controlB", "modeOffset"}; }
