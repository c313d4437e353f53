// The legacy mapping file: writing and reading one that maps all 103 fixed controls, and reading
// the 4 MB hostile files that cost the parser most (one value per 7 bytes; one long text).
#include "engine/legacy_mappings/LegacyConversion.h"
#include "engine/legacy_mappings/LegacyReader.h"
#include "engine/legacy_mappings/LegacyWriter.h"
#include "engine/legacy_mappings/PlistTree.h"
#include "engine/remote/VexelAddressSpace.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vexel_legacy_rc_mappings;

// Gives every entry of the fixed table its own controller assignment, converts each to the legacy
// form and returns the written text. std::get throws if the writer returned its other alternative.
std::string everyControlDocument() {
  format::midi::MappingSet set;
  set.class_name.value = "NSSet";
  std::uint8_t n = 0;
  for (const auto& entry : hzx::rc::VexelAddressSpace::fixedTable()) {
    // With 103 entries n % 128 is n itself, so no two mappings share a controller number; entry 20
    // gets the arguments 4 and 20.
    hzx::rc::PathMapping mapping{std::string(entry.path),
                                 hzx::rc::Output::number(hzx::rc::InputHandler::controlChange(n % 16, n % 128), 0, 1)};
    ++n;
    // The key is numbered by the size before insertion, so the first member gets index 0.
    set.members.entries.emplace_back(format::memberKey(set.members.entries.size()), convert_to_legacy_mapping(mapping));
  }
  return std::get<std::string>(write_legacy_mappings_document(set));
}

// Times the whole path on each pass: building the mappings, converting them and writing the text.
void BM_WriteEveryControl(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(everyControlDocument());
}
BENCHMARK(BM_WriteEveryControl)->Unit(benchmark::kMicrosecond);

void BM_ReadEveryControl(benchmark::State& state) {
  const std::string document = everyControlDocument();
  state.counters["bytes"] = static_cast<double>(document.size());
  for (auto _ : state) benchmark::DoNotOptimize(read_legacy_mappings_root(document));
}
BENCHMARK(BM_ReadEveryControl)->Unit(benchmark::kMicrosecond);

// Places the repeated unit in an array under a junk key, inside the first member of an otherwise
// plausible set. The fixed text around it takes 146 bytes.
std::string hostile(const std::string& unit, std::size_t repeat) {
  return "<plist version=\"1.0\"><dict><key>$class</key><string>NSSet</string><key>NS.object.0</key><dict>"
         "<key>junk</key><array>" +
         [&] {
           std::string body;
           body.reserve(unit.size() * repeat);
           for (std::size_t i = 0; i < repeat; ++i) body += unit;
           return body;
         }() +
         "</array></dict></dict></plist>";
}

void BM_ReadWidestHostileFile(benchmark::State& state) {
  // Each unit is 7 bytes, and the 200 held back cover the 146 bytes of wrapping, so the document
  // stays just within the size limit.
  const std::string document = hostile("<true/>", (plist::kMaxDocumentBytes - 200) / 7);
  for (auto _ : state) benchmark::DoNotOptimize(read_legacy_mappings_root(document));
}
BENCHMARK(BM_ReadWidestHostileFile)->Unit(benchmark::kMillisecond);

void BM_ReadLongestText(benchmark::State& state) {
  // One text fills the file: wrapping and string tags add 163 bytes, which fit in the 300 held
  // back.
  const std::string document = hostile("<string>" + std::string(plist::kMaxDocumentBytes - 300, 'x') + "</string>", 1);
  for (auto _ : state) benchmark::DoNotOptimize(read_legacy_mappings_root(document));
}
BENCHMARK(BM_ReadLongestText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
