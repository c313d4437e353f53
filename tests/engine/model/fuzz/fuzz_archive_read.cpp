// Reads arbitrary bytes as a keyed archive (XML or binary property list, or JSON), the way patch packages,
// preset files and settings files are read. Whatever decodes is written again in all three formats and read
// back (when its binary form is at most kRoundTripBytes). Nothing may crash, hang, or leak; refused archives only
// give errors.

#include "engine/model/Patch.h"
#include "engine/model/UrbaCoder.h"

#include "foundation/model/QRVNException.h"

#include <cstdint>
#include <vector>

namespace {
// Larger graphs are read like any other, but writing them in all three forms and reading them back would only
// repeat, slowly, what the small ones test.
constexpr std::size_t kRoundTripBytes = 256u << 10;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read as a patch file is read, unless the bytes already decoded to something that is no patch.
    bool readAsPatch = true;
    try {
        QRVNObjectRef root = UrbaCoder::unarchiveObjectWithData(data, size);
        readAsPatch = !root || std::dynamic_pointer_cast<Patch>(root);
        if (root && UrbaCoder::archivedDataWithRootObject(root, UrbaCoder::OutputFormat::Binary).size() <= kRoundTripBytes) {
            for (auto format : {UrbaCoder::OutputFormat::XML, UrbaCoder::OutputFormat::JSON, UrbaCoder::OutputFormat::Binary}) {
                const auto written = UrbaCoder::archivedDataWithRootObject(root, format);
                try {
                    QRVNObjectRef again = UrbaCoder::unarchiveObjectWithData(written);
                    UrbaCoder::breakReferenceCycles(again);
                } catch (const QRVNException&) {
                }
            }
        }
        UrbaCoder::breakReferenceCycles(root);
    } catch (const QRVNException&) {
        // Refused records and malformed archives raise; the file readers turn that into errors.
    }

    if (!readAsPatch)
        return 0;
    QRVNError error;
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes, "Patch", &error))) {
        auto copy = patch->copyAs<Patch>();
        for (const auto& module : copy->modules())
            for (const auto& [id, port] : module->ports())
                copy->portByID(id);
        (void)UrbaCoder::archivedDataWithRootObject(copy);
    }
    return 0;
}
