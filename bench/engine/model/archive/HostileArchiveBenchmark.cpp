// Reading the worst hostile archive of each class, as a patch package or preset file from another machine
// would be read (every one must be refused or read in well under a second, in bounded memory):
//   BM_SharedReferenceChain/4/32, /2/64, /16/16  a binary list whose objects each refer several times to the next
//   BM_SharedReferenceChain/2/14                the largest such list still read (32,767 values once expanded)
//   BM_NestedBinary/100000                      100,000 one-element arrays (900 KB binary)
//   BM_PatchWithDeepName/2000                   a binary patch whose name sits 2,000 levels deep
//   BM_NestedXML/1000000                        a 15 MB XML list one million arrays deep
//   BM_NestedJSON/8000000                       16 MB of JSON brackets
//   BM_FlatXML                                  16 MB of "<true/>" in one array
//   BM_OneModuleManyTimes/100000                a JSON patch whose modules array aliases one module 100,000 times
//   BM_VersionBeyond64Bits                      an XML patch whose patchVersion is 2^64
// Peak memory: run one benchmark at a time (--benchmark_filter) under /usr/bin/time -v.
#include "HostileArchives.h"

#include "engine/model/UrbaCoder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

void readRefused(benchmark::State& state, const std::vector<std::uint8_t>& archive) {
  bool refused = true;
  for (auto _ : state) {
    QRVNError error;
    auto root = UrbaCoder::unarchiveObjectOfClassWithData(archive, "Patch", &error);
    refused = refused && !root;
    if (root)   // what the fuzzer does too: written back in full
      benchmark::DoNotOptimize(UrbaCoder::archivedDataWithRootObject(root, UrbaCoder::OutputFormat::Binary));
    UrbaCoder::breakReferenceCycles(root);
  }
  state.counters["input_KB"] = double(archive.size()) / 1e3;
  state.counters["refused"] = refused ? 1 : 0;
}

void BM_SharedReferenceChain(benchmark::State& state) {
  readRefused(state, hostile::sharedReferenceChain(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_SharedReferenceChain)->Args({4, 32})->Args({2, 64})->Args({16, 16})->Args({2, 14})->Unit(benchmark::kMillisecond);

void BM_NestedBinary(benchmark::State& state) { readRefused(state, hostile::nestedArrays(int(state.range(0)))); }
BENCHMARK(BM_NestedBinary)->Arg(16000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PatchWithDeepName(benchmark::State& state) { readRefused(state, hostile::patchWithDeepName(int(state.range(0)))); }
BENCHMARK(BM_PatchWithDeepName)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_NestedXML(benchmark::State& state) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  for (int i = 0; i < state.range(0); ++i) xml += "<array>";
  for (int i = 0; i < state.range(0); ++i) xml += "</array>";
  readRefused(state, bytesOf(xml + "</plist>"));
}
BENCHMARK(BM_NestedXML)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FlatXML(benchmark::State& state) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>";
  while (xml.size() < (16u << 20) - 64) xml += "<true/>";
  readRefused(state, bytesOf(xml + "</array></plist>"));
}
BENCHMARK(BM_FlatXML)->Unit(benchmark::kMillisecond);

void BM_NestedJSON(benchmark::State& state) {
  const auto levels = static_cast<std::size_t>(state.range(0));
  readRefused(state, bytesOf(std::string(levels, '[') + std::string(levels, ']')));
}
BENCHMARK(BM_NestedJSON)->Arg(8000000)->Unit(benchmark::kMillisecond);

void BM_OneModuleManyTimes(benchmark::State& state) {
  readRefused(state, bytesOf(hostile::patchWithOneModuleManyTimes(int(state.range(0)))));
}
BENCHMARK(BM_OneModuleManyTimes)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VersionBeyond64Bits(benchmark::State& state) {
  readRefused(state, bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>$class</key>"
                             "<string>Patch</string><key>patchVersion</key><integer>18446744073709551616</integer></dict></plist>"));
}
BENCHMARK(BM_VersionBeyond64Bits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
