// Decoding the library benchmark's patch (sixteen modules) in every archive format the application writes: binary
// property lists (library entries), XML property lists (patch packages, exported patches) and JSON.
//   BM_Decode/<format>        bytes to a patch: what a patch load costs the archiver (freeing the patch afterwards is
//                             left out of the time; BM_DecodeAndFree counts it too)
//   BM_DecodeGenerally/<format> the same with the text read by libplist or nlohmann-json, as every text was read
//                             before the one-pass readers (binary lists have one reader only)
//   BM_Parse/<format>         bytes to the tree of plain values alone
//   BM_Build/<format>         the tree to model objects alone
//   BM_LibraryRead            one patch read back by uuid from a library holding it (database read and decode)
#include "HZXBenchPatch.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::vector<std::uint8_t>& archiveOf(UrbaCoder::OutputFormat format) {
  static const auto patch = hzx_bench::makeBenchPatch(1000);
  static std::vector<std::uint8_t> archives[3];
  auto& archive = archives[static_cast<unsigned>(format)];
  if (archive.empty()) archive = UrbaCoder::archivedDataWithRootObject(patch, format);
  return archive;
}

UrbaCoder::OutputFormat formatOf(const benchmark::State& state) { return UrbaCoder::OutputFormat(state.range(0)); }

void labelFormat(benchmark::State& state) {
  static const char* names[] = {"XML", "JSON", "binary"};
  state.SetLabel(names[state.range(0)]);
  state.counters["archive_KB"] = double(archiveOf(formatOf(state)).size()) / 1e3;
}

// The decoded patch checked, then let go outside the timing (BM_DecodeAndFree times the freeing too).
void checkAndFreeUntimed(benchmark::State& state, std::shared_ptr<Patch> patch) {
  if (!patch || patch->modules().size() != hzx_bench::kModules) state.SkipWithError("the patch did not decode");
  benchmark::DoNotOptimize(patch);
  state.PauseTiming();
  patch.reset();
  state.ResumeTiming();
}

void BM_Decode(benchmark::State& state) {
  const auto& archive = archiveOf(formatOf(state));
  for (auto _ : state) {
    checkAndFreeUntimed(state, std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(archive)));
  }
  labelFormat(state);
}
BENCHMARK(BM_Decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DecodeAndFree(benchmark::State& state) {
  const auto& archive = archiveOf(formatOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(UrbaCoder::unarchiveObjectWithData(archive));
  labelFormat(state);
}
BENCHMARK(BM_DecodeAndFree)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_DecodeGenerally(benchmark::State& state) {
  const auto& archive = archiveOf(formatOf(state));
  for (auto _ : state) {
    UrbaPlistReader::Result parsed = UrbaPlistReader::parsePropertyListGenerally(archive.data(), archive.size());
    if (!parsed.tree) parsed = UrbaPlistReader::parseJSONGenerally(archive.data(), archive.size());
    checkAndFreeUntimed(state, std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithPlistOrJSON(parsed.tree)));
  }
  labelFormat(state);
}
BENCHMARK(BM_DecodeGenerally)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  const auto& archive = archiveOf(formatOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(UrbaPlistReader::parse(archive.data(), archive.size()));
  labelFormat(state);
}
BENCHMARK(BM_Parse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  const auto& archive = archiveOf(formatOf(state));
  const auto tree = UrbaPlistReader::parse(archive.data(), archive.size()).tree;
  for (auto _ : state) benchmark::DoNotOptimize(UrbaCoder::unarchiveObjectWithPlistOrJSON(tree));
  labelFormat(state);
}
BENCHMARK(BM_Build)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

std::filesystem::path& libraryFolder() {
  static std::filesystem::path folder;
  return folder;
}

void BM_LibraryRead(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexel-decode-bench-XXXXXX").string();
  libraryFolder() = mkdtemp(pattern.data());
  const QString path = QString::fromStdString((libraryFolder() / "Vexel.storedata").string());
  const auto stored = hzx_bench::makeBenchPatch(1000);
  HZXDatabase::databaseWithURL(path)->write([&](HZXDatabaseTransaction& t) { HZXLibrary::storePatch(t, stored); });
  auto db = HZXDatabase::databaseWithURL(path);   // opened again, as at launch: reads see the stored patch
  auto delegate = std::make_shared<hzx_bench::StaticDelegate>(db);   // the library holds its delegate weakly
  HZXLibrary library(delegate);
  for (auto _ : state) {
    auto patch = library.patchWithID(stored->uuid());
    if (!patch) state.SkipWithError("the patch did not read");
    benchmark::DoNotOptimize(patch);
  }
}
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string data = (std::filesystem::temp_directory_path() / "vexel-decode-bench-data").string();
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  QCoreApplication application(argc, argv);
  HZXGlobalSettings::setAppName("VexelBench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  if (!libraryFolder().empty()) std::filesystem::remove_all(libraryFolder(), ignored);
  std::filesystem::remove_all(data, ignored);
  return 0;
}
