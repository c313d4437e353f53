// Holds the one-pass XML and JSON readers to libplist and nlohmann-json: for any bytes, what a one-pass reader takes
// must be the very tree the general reader gives, and the reading as a whole (one-pass first, then the general
// reader) must give the general reader's tree or its refusal. A difference aborts.

#include "tests/engine/model/TreeDifference.h"

#include "engine/model/UrbaPlistReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void agree(const UrbaPlistReader::Result& read, const UrbaPlistReader::Result& general, const char* what)
{
    const std::string difference = tree_difference::difference(read.tree, general.tree);
    if (difference.empty() && read.format == general.format && read.error == general.error)
        return;
    std::fprintf(stderr, "%s: the one-pass reader and the general reader disagree: %s (errors \"%s\" / \"%s\")\n", what,
                 difference.c_str(), read.error.c_str(), general.error.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    agree(UrbaPlistReader::parsePropertyList(data, size), UrbaPlistReader::parsePropertyListGenerally(data, size), "property list");
    agree(UrbaPlistReader::parseJSON(data, size), UrbaPlistReader::parseJSONGenerally(data, size), "JSON");
    return 0;
}
