// Storing and listing a library of 2,000 patches, each with sixteen modules' worth of parameters.
//   BM_OpenAndListSummaries  open the database, make the library (gathers the names in use) and list every patch's
//                            name and dates from the stored summaries: what the patch browser does at launch
//   BM_OpenAndDecodeAll      the same, decoding every patch instead (patchList): the cost the summaries avoid
//   BM_SavePatch             one save of a patch into the full library (the rack's Save)
//   BM_ReadPatch             one patch read back by uuid (the rack's load)
//   BM_OpenChecked/1, /0     opening the database alone with the full integrity check at open (what the
//                            application does) and without it: the difference is the check's cost
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPatches = 2000;
constexpr int kModules = 16;

std::shared_ptr<Patch> makeBenchPatch(int index) {
  auto patch = Patch::make();
  patch->setName("Patch " + std::to_string(index));
  patch->setPatchVersion(5);
  std::shared_ptr<PortOut> previous;
  for (int m = 0; m < kModules; ++m) {
    auto module = Module::make();
    module->setModuleType(m % 2 ? "Oscillator" : "Mixer");
    module->setName("module" + std::to_string(m));
    for (int p = 0; p < 10; ++p) {  // knobs with their four snapshot values
      auto param = ParamScalarSnapshots::make();
      param->setName("knob" + std::to_string(p));
      param->setValue(0.01 * (index + p + m));
      param->setValue0(0.1 * p);
      param->setValue1(0.2 * p);
      param->setValue2(0.3 * p);
      param->setValue3(0.4 * p);
      module->addParam(param);
    }
    for (int c = 0; c < 2; ++c) {
      auto choice = ParamChoice::make();
      choice->setName("choice" + std::to_string(c));
      choice->setValue(c + m % 3);
      module->addParam(choice);
    }
    for (int i = 0; i < 3; ++i) {
      auto in = PortIn::make();
      in->setName("in" + std::to_string(i));
      if (previous && i == 0) {
        in->setInputID(previous->uuid());
        previous->addOutputID(in->uuid());
      }
      module->addPort(in);
    }
    auto out = PortOut::make();
    out->setName("out");
    module->addPort(out);
    previous = out;
    patch->addModule(module);
  }
  patch->setModifiedDateToNow();
  return patch;
}

class StaticDelegate : public HZXLibraryDelegate {
 public:
  explicit StaticDelegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
  std::shared_ptr<HZXDatabase> database() override { return db_; }
  std::shared_ptr<HZXDatabase> db_;
};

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
        auto patch = makeBenchPatch(i);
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
    auto delegate = std::make_shared<StaticDelegate>(db);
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
    auto delegate = std::make_shared<StaticDelegate>(db);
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
  auto delegate = std::make_shared<StaticDelegate>(db);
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
  auto delegate = std::make_shared<StaticDelegate>(db);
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
