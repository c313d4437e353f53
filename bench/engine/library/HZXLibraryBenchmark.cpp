// Storing and listing a library of 2,000 patches, each with sixteen modules' worth of parameters.
//   BM_OpenAndListSummaries  open the database, make the library (gathers the names in use) and list every patch's
//                            name and dates from the stored summaries: what the patch browser does at launch
//   BM_OpenAndDecodeAll      the same, decoding every patch instead (patchList): the cost the summaries avoid
//   BM_SavePatch             one save of a patch into the full library (the rack's Save)
//   BM_ReadPatch             one patch read back by uuid (the rack's load)
//   BM_OpenChecked/1, /0     opening the database alone with the full integrity check at open (what the
//                            application does) and without it: the difference is the check's cost
#include "HZXBenchPatch.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Patch.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPatches = 2000;

// The full library, made once per process in a temporary folder.
struct BenchLibrary {
  std::filesystem::path folder;
  QString path;
  std::vector<std::string> uuids;

  static BenchLibrary& shared() {
    static BenchLibrary library;
    return library;
  }

 private:
  BenchLibrary() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexel-library-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    path = QString::fromStdString((folder / "Vexel.storedata").string());
    auto db = HZXDatabase::databaseWithURL(path);
    db->write([&](HZXDatabaseTransaction& t) {
      for (int i = 0; i < kPatches; ++i) {
        auto patch = hzx_bench::makeBenchPatch(i);
        uuids.push_back(patch->uuid());
        HZXLibrary::storePatch(t, patch);
      }
    });
  }
};

void BM_OpenAndListSummaries(benchmark::State& state) {
  BenchLibrary& bench = BenchLibrary::shared();
  size_t listed = 0;
  for (auto _ : state) {
    auto db = HZXDatabase::databaseWithURL(bench.path);
    auto delegate = std::make_shared<hzx_bench::StaticDelegate>(db);
    HZXLibrary library(delegate);
    listed = library.patchSummaries().size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["patches"] = double(listed);
  state.counters["file_MB"] = double(std::filesystem::file_size(bench.path.toStdString())) / 1e6;
}
BENCHMARK(BM_OpenAndListSummaries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenAndDecodeAll(benchmark::State& state) {
  BenchLibrary& bench = BenchLibrary::shared();
  size_t listed = 0;
  for (auto _ : state) {
    auto db = HZXDatabase::databaseWithURL(bench.path);
    auto delegate = std::make_shared<hzx_bench::StaticDelegate>(db);
    HZXLibrary library(delegate);
    listed = library.patchList().size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["patches"] = double(listed);
}
BENCHMARK(BM_OpenAndDecodeAll)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePatch(benchmark::State& state) {
  BenchLibrary& bench = BenchLibrary::shared();
  auto db = HZXDatabase::databaseWithURL(bench.path);
  auto delegate = std::make_shared<hzx_bench::StaticDelegate>(db);
  HZXLibrary library(delegate);
  auto patch = library.patchWithID(bench.uuids[kPatches / 2]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.addPatchRawObject(patch));
    QCoreApplication::processEvents();  // the UI connection follows each commit, as in the application
  }
}
BENCHMARK(BM_SavePatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPatch(benchmark::State& state) {
  BenchLibrary& bench = BenchLibrary::shared();
  auto db = HZXDatabase::databaseWithURL(bench.path);
  auto delegate = std::make_shared<hzx_bench::StaticDelegate>(db);
  HZXLibrary library(delegate);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(library.patchWithID(bench.uuids[(i++ * 7919) % kPatches]));
  }
}
BENCHMARK(BM_ReadPatch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenChecked(benchmark::State& state) {
  BenchLibrary& bench = BenchLibrary::shared();
  HZXDatabase::Options options;
  options.store.verifyOnOpen = state.range(0) != 0;
  for (auto _ : state) {
    auto db = HZXDatabase::databaseWithURL(bench.path, options);
    benchmark::DoNotOptimize(db->isOpen());
  }
  state.counters["file_MB"] = double(std::filesystem::file_size(bench.path.toStdString())) / 1e6;
}
BENCHMARK(BM_OpenChecked)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The application files folder (patch data) goes to a temporary place, not the user's.
  const std::string data = (std::filesystem::temp_directory_path() / "vexel-library-bench-data").string();
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  QCoreApplication application(argc, argv);
  HZXGlobalSettings::setAppName("VexelBench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchLibrary::shared().folder, ignored);
  std::filesystem::remove_all(data, ignored);
  return 0;
}
