// The patch browser with a library of 2,000 patches (names, dates, authors; every fourth with a preview file).
//   BM_SetPatchesToPageMessage  GUI time from setPatches to the page message's script text (the listing itself
//                               excluded): dictionaries, dates, preview lookups and the JSON text
//   BM_SetPatchesUntilPageLists the same with our real page, until the page has built its list of 2,000 rows
//   BM_StoredPatchUpdate        one stored patch: the single "updatePatches" message for it
#include "engine/model/Author.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Patch.h"
#include "engine/ui/browser/HZXBrowsePage.h"
#include "engine/ui/browser/HZXBrowseView.h"
#include "foundation/views/QRVNWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kPatches = 2000;

// Turns every message into the script text the web engine would get, and keeps its length.
class ScriptPage : public HZXBrowsePage {
public:
    // Queued and immediate messages both go straight to render, so the script text is built inside
    // the caller's timed call, without a web engine.
    void sendQueued(const QString& message, const QJsonValue& payload) override { render(message, payload); }
    void sendNow(const QString& message, const QJsonValue& payload) override { render(message, payload); }
    // Calls are dropped and their completions are not run.
    void call(const QString&, Completion) override {}
    void render(const QString& message, const QJsonValue& payload) {
        // Holds the length of the latest message only.
        scriptLength = QRVNWebView::scriptForFunction(QRVNWebViewJSFunction(message, payload)).size();
    }
    qsizetype scriptLength = 0;
};

// Built once, on the first call, which must come after main has set the data folder. The
// benchmarks share this list, so they pass on copies and leave it unchanged.
std::vector<HZXPatchSummary>& summaries() {
    static std::vector<HZXPatchSummary> list = [] {
        std::vector<HZXPatchSummary> made;
        for (int i = 0; i < kPatches; ++i) {
            auto patch = Patch::make();
            patch->setName("Patch " + std::to_string(i));
            // One second apart, so no two patches share a date: patch 5 gets 1500000005 and
            // 1600000005.
            patch->setDateCreated(HZXDate(std::chrono::seconds(1500000000 + i)));
            patch->setDateModified(HZXDate(std::chrono::seconds(1600000000 + i)));
            // Patches 0, 3, 6 and so on, 667 of the 2,000, carry a pack ID.
            if (i % 3 == 0) patch->setPresetPackID(std::string("factory"));
            auto author = std::make_shared<Author>();
            // 40 names, each on 50 patches, though every patch has an Author object of its own.
            author->setName("Author " + std::to_string(i % 40));
            author->setWebsiteLink("https://example.com/" + std::to_string(i % 40));
            patch->setAuthor(author);
            if (i % 4 == 0) patch->setPreview(QImage(64, 48, QImage::Format_RGB32));
            made.push_back(HZXPatchSummary::fromPatch(*patch));
        }
        return made;
    }();
    return list;
}

void BM_SetPatchesToPageMessage(benchmark::State& state) {
    // The view takes ownership below; this plain pointer stays usable only as long as the view
    // lives.
    auto* page = new ScriptPage;
    std::unique_ptr<HZXBrowseView> view(QRVNSetupView::create<HZXBrowseView>(nullptr, std::unique_ptr<HZXBrowsePage>(page)));
    const auto& list = summaries();
    for (auto _ : state) {
        // setPatches consumes its list, so each iteration needs a new copy, made while the clock
        // is stopped.
        state.PauseTiming();
        std::vector<HZXPatchSummary> copy = list;  // what the listing hands over
        state.ResumeTiming();
        view->setPatches(std::move(copy));
        benchmark::DoNotOptimize(page->scriptLength);
    }
    // A QString holds two bytes per UTF-16 unit: 3,000,000 units count as 6 MB.
    state.counters["script_MB"] = double(page->scriptLength) * 2 / 1e6;
}
BENCHMARK(BM_SetPatchesToPageMessage)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetPatchesUntilPageLists(benchmark::State& state) {
    std::unique_ptr<HZXBrowseView> view(QRVNSetupView::create<HZXBrowseView>());
    view->resize(420, 800);
    view->show();
    QElapsedTimer wait;
    // The page loads through this thread's event loop, so the wait has to process events. It ends
    // before the measured loop, which keeps loading out of the figures.
    wait.start();
    while (!view->hasPostedReady() && wait.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view->hasPostedReady()) {
        state.SkipWithError("the page did not load");
        return;
    }
    const auto& list = summaries();
    int rows = 0;
    for (auto _ : state) {
        // Copied before the start is taken, so the copy is not timed.
        std::vector<HZXPatchSummary> copy = list;
        const auto start = std::chrono::steady_clock::now();
        view->setPatches(std::move(copy));
        // The answer arrives while the loop below processes events. The callback writes to locals
        // by reference, so the iteration must not end before done is set.
        bool done = false;
        // Runs after the list message, in order: it answers once the page has built the rows.
        view->webview()->page()->runJavaScript(QStringLiteral("document.querySelectorAll('.patch').length"),
                                               [&](const QVariant& result) {
                                                   rows = result.toInt();
                                                   done = true;
                                               });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // In seconds, as UseManualTime expects; this replaces the library's own clock.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Checks the last iteration's count, so a page that built only part of the list reports an
    // error and not a good time.
    if (rows != kPatches) state.SkipWithError("the page did not list every patch");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SetPatchesUntilPageLists)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoredPatchUpdate(benchmark::State& state) {
    // setPatches is not called here: the view only owns the page, and the loop builds the
    // dictionary and the message directly.
    auto* page = new ScriptPage;
    std::unique_ptr<HZXBrowseView> view(QRVNSetupView::create<HZXBrowseView>(nullptr, std::unique_ptr<HZXBrowsePage>(page)));
    // Patch 1 has neither a pack ID nor a preview, since 1 is no multiple of 3 or 4.
    const HZXPatchSummary one = summaries()[1];
    for (auto _ : state) {
        page->render(QStringLiteral("updatePatches"), QJsonArray{HZXBrowseView::dictionaryForPatch(one)});
        benchmark::DoNotOptimize(page->scriptLength);
    }
}
BENCHMARK(BM_StoredPatchUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp needs the six X at the end and replaces them in place, so folder, not root, holds
    // the real path.
    std::filesystem::path root = std::filesystem::temp_directory_path() / "vexel-browse-bench-XXXXXX";
    std::string folder = root.string();
    if (!mkdtemp(folder.data())) return 2;
    // The variables are set before Qt starts and before any patch is made, so the data goes to the
    // temporary folder and not to the user's own library.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    // No display is needed by default; a platform chosen outside is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QRVNWebView::prepareApplication();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("VexelBrowseBenchmark");
    HZXGlobalSettings::setAppName("Vexel");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code form does not throw, so a failed cleanup leaves the exit code at 0.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
