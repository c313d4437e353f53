// Switching the running rack between two library patches while the renderer runs on its display-link
// timer at 60 Hz, drawn at the patches' 640x480 and shown at 1280x720: patch A is the factory rack as it ships, patch B the same modules with the
// kaleidoscope and trails on, other oscillator frequencies and a turned transform. Both are stored in a
// library on a temporary database and read back by uuid for every switch (what the browser does), from a
// main-queue task as the browser's message is.
//
// Two ways of switching are measured side by side in the same run: the blocking load (`patchWithID` and
// `loadPatch`, the whole switch in the one task that asks for it) and the switch in slices (`readPatchWithID`
// and `switchToPatch`, the patch decoded off the main thread and the main thread given back between short
// steps). The application counts the time of every main-thread task (each event the
// application delivers, outermost only); a switch spans the tasks from its request to rackDidLoadPatch, and
// the longest of them is what a user feels as a freeze of the window.
//
// A destination notes the time at which every frame is handed to the destinations (a presented frame).
// Reported, per run and per way: the longest main-thread task of a switch (median and maximum over the
// switches) and how many tasks a switch is made of, the intervals between presented frames (median, 99th
// percentile, maximum, and how many exceed 33 ms, one refresh late) and the renderer's own frame time
// (median), over 50 switches of each way (a switch every 12 presented frames) and over as many frames without
// switches, in alternating blocks so that all see the same load. Before them the rack starts on a patch
// holding the output alone (every filter kind's own programs queued at start, as the program does), and the
// first switch to A (every fused program built for the first time) and the first
// to B (new fused chains) are measured on their own. The programs the context built during the switches are
// counted: none is expected.
//
// Run under xvfb on llvmpipe (LP_NUM_THREADS is 8 unless set). Args: --runs N (default 3).
#include "app/modules/filters/VexelFilterPrograms.h"
#include "app/modules/patch/VexelPatch.h"
#include "bench/support/BenchPercentile.h"
#include "bench/support/BenchRendererShutdown.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/Module.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererDestination.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"

#include <QApplication>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times every main-thread task: each event delivered outside any other (a nested delivery is part of the task
// that runs it). While recording, notes the longest and how many there were.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Events delivered on other threads are no main-thread task (and would leave the depth counted here raised
        // while they run, hiding the main thread's tasks from the count).
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const auto started = Clock::now();
        const double cpuStarted = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        if (recording_) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            ++tasks_;
            longest_ = std::max(longest_, ms);
            longestCpu_ = std::max(longestCpu_, threadCpuMs() - cpuStarted);
        }
        return handled;
    }
    void beginRecording() {
        recording_ = true;
        tasks_ = 0;
        longest_ = 0;
        longestCpu_ = 0;
    }
    // The main thread's own processor time (what a loaded machine does not stretch), in ms.
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double longestCpu() const { return longestCpu_; }
    void endRecording() { recording_ = false; }
    double longest() const { return longest_; }
    int tasks() const { return tasks_; }

private:
    int depth_ = 0;
    bool recording_ = false;
    int tasks_ = 0;
    double longest_ = 0;
    double longestCpu_ = 0;
};

// Notes the time of every presented frame and the renderer's work for it; allocates nothing per frame.
class FrameClock : public HZXRendererDestination {
public:
    explicit FrameClock(std::size_t capacity) : stamps_(capacity), work_(capacity), phases_(capacity) {}
    void update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>&) override {
        const std::size_t i = count_.load();
        if (recording_.load() && i < stamps_.size()) {
            stamps_[i] = Clock::now();
            phases_[i] = phase_.load();
            if (renderer_) {
                const auto timings = renderer_->lastFrameTimings();
                work_[i] = double(timings.outsideGLNanos + timings.glSubmitNanos) / 1e6;
            }
            count_.store(i + 1);
        }
        presented_.fetch_add(1);
    }
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer* renderer) override { renderer_ = renderer; }
    void disconnectRenderer(HZXRenderer*) override { renderer_ = nullptr; }
    bool shouldConfirmQuit() override { return false; }

    void begin() {
        count_.store(0);
        recording_.store(true);
    }
    void end() { recording_.store(false); }
    // What the frames presented from now on are counted as (intervals and work are split by it).
    void setPhase(int phase) { phase_.store(phase); }
    std::uint64_t presented() const { return presented_.load(); }
    // Intervals between consecutive presented frames ending in a frame of `phase` (any phase: -1), in ms.
    std::vector<double> intervals(int phase = -1) const {
        std::vector<double> out;
        const std::size_t n = count_.load();
        for (std::size_t i = 1; i < n; ++i) {
            if (phase < 0 || phases_[i] == phase) out.push_back(std::chrono::duration<double, std::milli>(stamps_[i] - stamps_[i - 1]).count());
        }
        return out;
    }
    std::vector<double> work(int phase = -1) const {
        std::vector<double> out;
        const std::size_t n = count_.load();
        for (std::size_t i = 0; i < n; ++i) {
            if (phase < 0 || phases_[i] == phase) out.push_back(work_[i]);
        }
        return out;
    }

private:
    std::vector<Clock::time_point> stamps_;
    std::vector<double> work_;
    std::vector<int> phases_;
    std::atomic<int> phase_{0};
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> presented_{0};
    HZXRenderer* renderer_ = nullptr;
};

class Delegate : public HZXRackDelegate, public HZXLibraryDelegate {
public:
    explicit Delegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
    std::shared_ptr<HZXDatabase> database() override { return db_; }
    void rackDidLoadPatch(const std::shared_ptr<HZXPatch>&) override { ++loaded; }
    int loaded = 0;

private:
    std::shared_ptr<HZXDatabase> db_;
};

void setKnob(const std::shared_ptr<HZXPatch>& patch, const std::string& module, const QString& name, double value) {
    const auto modules = patch->modulesByName();
    const auto found = modules.find(module);
    if (found == modules.end()) return;
    const auto param = std::dynamic_pointer_cast<HZXParamScalar>(found->second->params().at(name));
    if (param) param->setValueImmediatelyDuringCreateInitPatch(value);
}

std::shared_ptr<HZXRackConfig> rackConfig() {
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return VexelPatch::make(); });
    return config;
}

// The two library patches, built by a rack of their own without a renderer (nothing is drawn).
std::pair<std::shared_ptr<Patch>, std::shared_ptr<Patch>> makePatches() {
    auto builder = HZXRackController::create(rackConfig(), nullptr);
    builder->newInitPatch();
    auto working = builder->workingPatchController();
    working->prepareToBeSaved();
    auto a = working->modelObject()->copyAs<Patch>();
    a->setUuid(HZXModelObject::generateNewID());
    a->setName("Switch A");
    setKnob(working, "kaleidoscope", "divisions", 4.25);
    setKnob(working, "trails", "controlFbk", 0.5);
    setKnob(working, "transform", "angle", 30.0);
    setKnob(working, "oscA", "frequency", 2.5);
    setKnob(working, "oscB", "frequency", 0.7);
    working->prepareToBeSaved();
    auto b = working->modelObject()->copyAs<Patch>();
    b->setUuid(HZXModelObject::generateNewID());
    b->setName("Switch B");
    return {a, b};
}

struct Summary {
    double median = 0, p99 = 0, max = 0, workMedian = 0, workMax = 0;
    std::size_t late = 0, frames = 0;
};

Summary summarize(const FrameClock& clock, int phase = -1) {
    Summary s;
    const auto intervals = clock.intervals(phase);
    s.frames = intervals.size();
    s.median = benchPercentile(intervals, 0.5);
    s.p99 = benchPercentile(intervals, 0.99);
    s.max = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    s.late = std::size_t(std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 33.0; }));
    s.workMedian = benchPercentile(clock.work(phase), 0.5);
    s.workMax = benchPercentile(clock.work(phase), 1.0);
    return s;
}

// Runs the event loop until `frames` more frames were presented (or three times their time at 60 Hz, and
// 10 s more, passed).
void waitFrames(const FrameClock& clock, std::uint64_t frames) {
    const std::uint64_t target = clock.presented() + frames;
    const auto deadline = Clock::now() + std::chrono::milliseconds(10000 + 50 * frames);
    while (clock.presented() < target && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

void printSummary(const char* what, const Summary& s) {
    std::printf("  %-22s frames %4zu  interval median %6.2f ms  p99 %6.2f ms  max %6.2f ms  >33 ms %zu  frame work median %5.2f ms max %5.2f ms\n",
                what, s.frames, s.median, s.p99, s.max, s.late, s.workMedian, s.workMax);
}

void run(int index) {
    QTemporaryDir dir;
    auto db = HZXDatabase::databaseWithURL(dir.filePath(QStringLiteral("switch.storedata")));
    auto delegate = std::make_shared<Delegate>(db);
    HZXLibrary library(std::static_pointer_cast<HZXLibraryDelegate>(delegate));
    const auto [a, b] = makePatches();
    library.addPatchRawObject(a);
    library.addPatchRawObject(b);
    const std::string idA = a->uuid(), idB = b->uuid();

    auto rack = HZXRackController::create(rackConfig(), std::static_pointer_cast<HZXRackDelegate>(delegate));
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(Patch::kDefaultCanvasWidth, Patch::kDefaultCanvasHeight));
    renderer->setOutputDims(QSizeF(1280, 720));
    auto context = renderer->kestrixContext();
    if (!context) {
        std::printf("no GL context\n");
        return;
    }
    // As the program does at start-up: every filter kind's own programs queued on the builder.
    VexelFilterPrograms::prepareAhead(context);
    constexpr int kSwitches = 100, kFramesPerSwitch = 12;
    auto clock = std::make_shared<FrameClock>(std::size_t(kSwitches * kFramesPerSwitch * 6 + 600));
    renderer->connectDestination(clock);

    // The output alone: no program of the factory types built yet.
    auto outputOnly = Patch::make();
    outputOnly->setName("Output only");
    // The library patches' size: the first switch changes the patch only, as the later ones do.
    outputOnly->setCanvasWidth(Patch::kDefaultCanvasWidth);
    outputOnly->setCanvasHeight(Patch::kDefaultCanvasHeight);
    auto output = Module::make();
    output->setModuleType("Output");
    output->setName("mainOut");
    outputOnly->addModule(output);
    outputOnly->setPatchVersion(VexelPatch::kCurrentPatchVersion);
    rack->loadPatch(outputOnly);
    renderer->start();
    waitFrames(*clock, 30);

    std::printf("run %d (load %.1f)\n", index, loadAverage());
    auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
    struct Timed {
        double wall = 0, longest = 0;
        int tasks = 0;
        double longestCpu = 0;
    };
    // One switch asked for from a main-queue task (read from the library, then loaded), until rackDidLoadPatch.
    auto timedSwitch = [&](const std::string& id, bool sliced) {
        const int before = delegate->loaded;
        const auto started = Clock::now();
        app->beginRecording();
        QTimer::singleShot(0, app, [&, id, sliced] {
            if (sliced) {
                // As the browser does: read and decoded on the library's writer thread, then switched.
                library.readPatchWithID(id, [&](std::shared_ptr<Patch> patch) { rack->switchToPatch(patch); });
            } else {
                rack->loadPatch(library.patchWithID(id));
            }
        });
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (delegate->loaded == before && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (delegate->loaded == before) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        app->endRecording();
        return Timed{std::chrono::duration<double, std::milli>(Clock::now() - started).count(), app->longest(), app->tasks(), app->longestCpu()};
    };
    for (const auto& [name, id] : {std::pair<const char*, std::string>{"first switch to A", idA}, {"first switch to B", idB}}) {
        const auto built = context->programsBuilt();
        clock->begin();
        waitFrames(*clock, 3);
        const Timed t = timedSwitch(id, true);
        waitFrames(*clock, 30);
        clock->end();
        const Summary s = summarize(*clock);
        std::printf("  %-22s sliced: longest main-thread task %6.1f ms of %d, switch %6.1f ms  interval max %6.2f ms  >33 ms %zu  programs built %llu\n",
                    name, t.longest, t.tasks, t.wall, s.max, s.late, static_cast<unsigned long long>(context->programsBuilt() - built));
    }
    // Both patches seen once more each way, so that every chain they make has been drawn (B stays loaded).
    timedSwitch(idA, false);
    waitFrames(*clock, 30);
    timedSwitch(idB, false);
    waitFrames(*clock, 30);
    timedSwitch(idA, true);
    waitFrames(*clock, 30);
    timedSwitch(idB, true);
    waitFrames(*clock, 30);

    // Ten blocks, each five blocking switches, frames without one, five sliced switches and frames without one
    // again (a switch every 12 presented frames), so that every side sees the same machine. Five switches a
    // side leave the other patch loaded, so the frames without switches are half on each patch.
    const auto built = context->programsBuilt();
    std::vector<double> longestBlocking, longestSliced, wallBlocking, wallSliced, cpuBlocking, cpuSliced, longestIdle;
    std::vector<int> tasksSliced;
    constexpr int kBlocks = 10, kPerSide = kSwitches / kBlocks / 2;
    bool onB = true;  // B is loaded now
    auto nextSwitch = [&](bool sliced) {
        onB = !onB;
        return timedSwitch(onB ? idB : idA, sliced);
    };
    clock->begin();
    for (int block = 0; block < kBlocks; ++block) {
        for (const bool sliced : {false, true}) {
            clock->setPhase(sliced ? 3 : 1);
            for (int i = 0; i < kPerSide; ++i) {
                const Timed t = nextSwitch(sliced);
                (sliced ? longestSliced : longestBlocking).push_back(t.longest);
                (sliced ? wallSliced : wallBlocking).push_back(t.wall);
                (sliced ? cpuSliced : cpuBlocking).push_back(t.longestCpu);
                if (sliced) tasksSliced.push_back(t.tasks);
                waitFrames(*clock, kFramesPerSwitch);
            }
            // The frames without switches; the longest main-thread task among them is what the machine gives
            // when nothing switches.
            clock->setPhase(0);
            app->beginRecording();
            waitFrames(*clock, kFramesPerSwitch * kPerSide);
            app->endRecording();
            longestIdle.push_back(app->longest());
        }
    }
    clock->end();
    const Summary blocking = summarize(*clock, 1);
    const Summary sliced = summarize(*clock, 3);
    const Summary steady = summarize(*clock, 0);
    const auto rebuilt = context->programsBuilt() - built;
    auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };

    printSummary("50 blocking switches", blocking);
    printSummary("50 sliced switches", sliced);
    printSummary("no switches", steady);
    std::printf("  median interval ratio (switches / none): blocking %.3f, sliced %.3f; frame work ratio: blocking %.3f, sliced %.3f\n",
                blocking.median / steady.median, sliced.median / steady.median, blocking.workMedian / steady.workMedian,
                sliced.workMedian / steady.workMedian);
    std::printf("  longest main-thread task per switch: blocking median %.1f ms max %.1f ms; sliced median %.1f ms max %.1f ms (tasks per switch median %.0f)\n",
                benchPercentile(longestBlocking, 0.5), maxOf(longestBlocking), benchPercentile(longestSliced, 0.5), maxOf(longestSliced),
                benchPercentile(std::vector<double>(tasksSliced.begin(), tasksSliced.end()), 0.5));
    std::printf("  the same, main-thread processor time: blocking median %.1f ms max %.1f ms; sliced median %.1f ms max %.1f ms; "
                "longest task over %d frames without a switch: median %.1f ms\n",
                benchPercentile(cpuBlocking, 0.5), maxOf(cpuBlocking), benchPercentile(cpuSliced, 0.5), maxOf(cpuSliced),
                kFramesPerSwitch * kPerSide, benchPercentile(longestIdle, 0.5));
    std::printf("  switch from request to did-load: blocking median %.1f ms, sliced median %.1f ms; programs built during the switches: %llu\n",
                benchPercentile(wallBlocking, 0.5), benchPercentile(wallSliced, 0.5), static_cast<unsigned long long>(rebuilt));
    std::printf("  (load at the end %.1f)\n", loadAverage());
    context.reset();  // the renderer's own reference goes last, on the render queue
    bench_support::shutDownRenderer(renderer, rack);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("LP_NUM_THREADS")) qputenv("LP_NUM_THREADS", "8");  // llvmpipe's rasterizer threads
    TimedApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    feature_set_hd(1);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    for (int i = 0; i < runs; ++i) run(i + 1);
    return 0;
}
