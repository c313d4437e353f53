// The frame loop: the display-link divisor, the order of one frame's steps on the render queue, the sRGB
// and output passes, the destinations, the single-frame capture, the shutdown handshake and the output
// size in the user's settings.
#include "engine/model/runtime/core/HZXSignalReceiver.h"
#include "engine/render/renderer/HZXFPSCounter.h"
#include "engine/render/renderer/HZXOutputDimensions.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererDestinationDummy.h"
#include "engine/render/renderer/HZXRendererLog.h"
#include "engine/render/renderer/HZXTimerCocoa.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Frames log from other threads while a test reads, so every use of logLines takes this lock. Both
// are shared by the whole program, so two LogCapture objects must not live at once: the second
// clears the lines of the first, and whichever goes first removes the sink.
std::mutex logMutex;
std::vector<std::string> logLines;

// The sink runs under the renderer log's own lock and takes logMutex inside it, so logMutex is never held
// while the sink is installed or removed: the two locks are always taken in that one order.
struct LogCapture {
    LogCapture() {
        {
            // The inner scope drops logMutex before setSink is called. Held across it, this thread
            // could wait for the log's lock while a logging thread holds that lock and waits for
            // logMutex.
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.clear();
        }
        HZXRendererLog::setSink([](const std::string& line) {
            std::lock_guard<std::mutex> guard(logMutex);
            logLines.push_back(line);
        });
    }
    ~LogCapture() { HZXRendererLog::setSink(nullptr); }
    // Matches a substring in any line logged since construction. Lines are not used up by a match,
    // so a message logged early in a test still satisfies a later check.
    bool saw(const std::string& text) const {
        std::lock_guard<std::mutex> lock(logMutex);
        for (const auto& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// One ordered list shared by the fakes, so calls to different objects can be compared as a single
// sequence. The lock is needed because frames add steps on the render queue while the test thread
// takes them.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> steps;
    void add(std::string step) {
        std::lock_guard<std::mutex> lock(mutex);
        steps.push_back(std::move(step));
    }
    // Returns the steps and empties the list under one lock, so no step is lost or seen twice
    // between two calls.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(steps, {});
    }
};

class FakeRack : public HZXRendererRack {
public:
    explicit FakeRack(Journal& journal) : journal_(journal) {}
    void updateCore() override { journal_.add("core"); }
    void updateForDraw(double) override {
        journal_.add("pull");
        ++frames;
    }
    std::shared_ptr<KXDrawable> finalOutput() const override { return image; }
    void rendererDimensionsChanged(double w, double h) override { resized = {w, h}; }
    // A constant colour gives captures a known answer. The 1 and 0 channels stay at the ends of
    // the range under the sRGB curve, and the 0.5 channel shows whether the curve was applied.
    // This pointer has no lock, so set it while no frame can be running.
    std::shared_ptr<KXDrawable> image = KXColor::colorWithRed(1.0, 0.5, 0.0);
    // Atomic because the tests poll it from their own thread while the display link runs frames.
    std::atomic<int> frames{0};
    // Starts at zero, which no test asks for, so a comparison with a real size fails unless
    // rendererDimensionsChanged was called.
    std::pair<double, double> resized{0, 0};

private:
    Journal& journal_;
};

class FakeRemote : public HZXRendererRemoteControl {
public:
    explicit FakeRemote(Journal& journal) : journal_(journal) {}
    void update() override { journal_.add("remote"); }
    void cleanup() override { ++cleanups; }
    std::atomic<int> cleanups{0};

private:
    Journal& journal_;
};

// The update, connect and disconnect overrides call the dummy's version first and then record, so
// its own behaviour stays in force and a test can look at both.
class RecordingDestination : public HZXRendererDestinationDummy {
public:
    explicit RecordingDestination(Journal* journal = nullptr, std::string name = "") : journal_(journal), name_(name) {}
    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override {
        HZXRendererDestinationDummy::update(synth, scaled);
        lastSynth = synth;
        lastScaled = scaled;
        if (journal_) journal_->add("destination " + name_);
    }
    void connectRenderer(HZXRenderer* r) override {
        HZXRendererDestinationDummy::connectRenderer(r);
        ++connects;
    }
    void disconnectRenderer(HZXRenderer* r) override {
        HZXRendererDestinationDummy::disconnectRenderer(r);
        ++disconnects;
    }
    // Counting the questions as well as answering them lets a test see that asking stops at the
    // first destination that says yes.
    bool shouldConfirmQuit() override {
        ++asked;
        return confirm;
    }
    // Owning pointers keep the images alive after the frame, so comparing two of them shows
    // whether it is the very same image and not just an equal one.
    std::shared_ptr<KXImage> lastSynth, lastScaled;
    int connects = 0, disconnects = 0, asked = 0;
    bool confirm = false;

private:
    Journal* journal_;
    std::string name_;
};

// Reports itself as an effect while using the HZXFilterOutput kernel, so the output pass has to
// run even when there is nothing to scale.
class EffectOutput : public HZXFilterOutput {
public:
    bool isOutputEffect() const override { return true; }
    std::string kernelSource() override { return stringFromBundle("HZXKitKernels", "HZXFilterOutput").value_or(""); }
};

class CountingDelegate : public HZXTimerDelegate {
public:
    void timerFiredAt(double, double) override { ++fired; }
    std::atomic<int> fired{0};
};

// Builds a renderer on its own serial queue with a fake remote and a fake rack. The display link
// is not started here: a test either steps frames by hand with frame() or calls start() itself.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue = QRVNDispatch::dispatchWithSerialQueue("Render");
        remote = std::make_shared<FakeRemote>(journal);
        renderer = HZXRenderer::create(queue, remote);
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
        rack = std::make_shared<FakeRack>(journal);
        // The fixture's pointer is what keeps the rack alive: once a test resets it, the renderer
        // finds no rack and skips its frames.
        renderer->setRack(rack);
    }
    void TearDown() override {
        // A test may already have let go of the renderer itself, as the one that keeps the context
        // past it does.
        if (!renderer) return;
        // A failed ASSERT leaves a test early, possibly with the display link still running, so
        // the stop cannot be left to the test bodies.
        renderer->stop();
        renderer.reset();
    }
    // Runs one frame on the render queue and waits for it, so its results can be checked on return
    // and the captured references stay valid.
    void frame(double t = 0.0) {
        queue->dispatchSyncToQueue([&] { renderer->runOneFrameAt(t, 1.0 / 60.0); });
    }

    // Declared first so that it is destroyed last: the remote and the rack hold plain references
    // to it.
    Journal journal;
    std::shared_ptr<QRVNDispatch> queue;
    std::shared_ptr<FakeRemote> remote;
    std::shared_ptr<HZXRenderer> renderer;
    std::shared_ptr<FakeRack> rack;
};

}  // namespace

TEST(DisplayLinkTimer, theFrequencyDivisorLetsThroughTheRightRefreshes) {
    struct Case {
        double frequency;
        std::vector<int> firing;
    };
    // At 60 refreshes a second, frequency 24 makes a frame due every 60 / 24 = 2.5 refreshes. Due
    // points 0, 2.5, 5, 7.5 and 10 each fall on the first refresh not before them, which gives 0,
    // 3, 5, 8, 10.
    const Case cases[] = {
        {60.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {30.0, {0, 2, 4, 6, 8, 10}},
        {24.0, {0, 3, 5, 8, 10}},
    };
    for (const auto& c : cases) {
        // A new timer for each case starts the divisor from its first refresh, so no phase carries
        // over from the case before.
        auto timer = HZXTimer::timer<HZXTimerDisplayLink>();
        auto delegate = std::make_shared<CountingDelegate>();
        timer->setDelegate(delegate);
        timer->setFrequency(c.frequency);
        std::vector<int> fired;
        for (int refresh = 0; refresh <= 10; ++refresh) {
            const int before = delegate->fired;
            // Refreshes are fed in by hand with no display link, and the delegate is called before
            // this returns, so a changed count belongs to this refresh.
            timer->timerFiredInternal();
            if (delegate->fired != before) fired.push_back(refresh);
        }
        EXPECT_EQ(fired, c.firing) << "frequency " << c.frequency;
    }
}

// One second of refreshes on screens of other rates gives the frames a second the frequency asks for.
TEST(DisplayLinkTimer, framesComeAtTheChosenRateWhateverTheScreensRefreshRate) {
    struct Case {
        double screen;
        double frequency;
        int framesPerSecond;
    };
    // On a 144 Hz screen frequency 60 means a frame every 2.4 refreshes, still 60 in a second. On
    // a 50 Hz screen the rate is capped at one frame a refresh, so asking for 60 gives 50.
    const Case cases[] = {
        {60.0, 60.0, 60}, {120.0, 60.0, 60}, {144.0, 60.0, 60}, {144.0, 30.0, 30},
        {120.0, 24.0, 24}, {75.0, 60.0, 60}, {50.0, 60.0, 50},
    };
    for (const auto& c : cases) {
        auto timer = HZXTimer::timer<HZXTimerDisplayLink>();
        auto delegate = std::make_shared<CountingDelegate>();
        timer->setDelegate(delegate);
        timer->setRefreshRate(c.screen);
        timer->setFrequency(c.frequency);
        for (int refresh = 0; refresh < static_cast<int>(c.screen); ++refresh) timer->timerFiredInternal();
        // The tolerance of one frame allows for where the last due point falls against the end of
        // the second.
        EXPECT_NEAR(delegate->fired, c.framesPerSecond, 1) << c.screen << " Hz screen at frequency " << c.frequency;
    }
}

TEST(DisplayLinkTimer, refusedFrequenciesKeepTheOldValueAndAStartWithoutLinkRunsNothing) {
    LogCapture log;
    auto timer = HZXTimer::timer<HZXTimerDisplayLink>();
    // A new timer stands at 60, so 61 is just past the limit. The refusal is checked twice, by the
    // value that stays and by the logged line.
    timer->setFrequency(61.0);
    EXPECT_EQ(timer->frequency(), 60.0);
    EXPECT_TRUE(log.saw("frequency currently can only be less than the frame rate"));
    timer->setFrequency(0.0);
    timer->setFrequency(-3.0);
    EXPECT_EQ(timer->frequency(), 60.0);
    EXPECT_TRUE(log.saw("Frequency cannot be set less than or equal to zero"));

    auto delegate = std::make_shared<CountingDelegate>();
    timer->setDelegate(delegate);
    // This timer was given neither an OpenGL context nor a pixel format, so it has no display link
    // to start.
    timer->start();
    EXPECT_TRUE(log.saw("started before DisplayLink was created"));
    EXPECT_FALSE(timer->isRunning());
    // About three refreshes at 60 Hz, enough for a wrongly started tick to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(delegate->fired, 0);

    // With no delegate set, a firing must log and return instead of calling through a null
    // pointer.
    auto orphan = HZXTimer::timer<HZXTimerDisplayLink>();
    orphan->timerFired();
    EXPECT_TRUE(log.saw("HZXTimer: Fired with no delegate set!"));
}

TEST_F(RendererTest, aFrameRunsRemoteCoreAndPullInOrderThenHandsBothImagesToEveryDestination) {
    auto first = std::make_shared<RecordingDestination>(&journal, "first");
    auto second = std::make_shared<RecordingDestination>(&journal, "second");
    renderer->connectDestination(first);
    renderer->connectDestination(second);
    // Throws away whatever the set-up and the connections wrote, so the next take holds the steps
    // of one frame.
    journal.take();
    frame();
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"remote", "core", "pull", "destination first", "destination second"}));
    ASSERT_TRUE(first->lastSynth);
    EXPECT_EQ(first->lastSynth, second->lastSynth);
    EXPECT_EQ(first->lastSynth->dimensions(), (KXSize{640, 480}));
    EXPECT_EQ(first->lastScaled, first->lastSynth) << "equal sizes and a plain output filter: one pass only";

    // The synth image is the sRGB form of the patch's image: (1, 0.5, 0) -> (255, ~188, 0).
    QImage still;
    // The image is read straight after this call, so the test relies on the block having run
    // before it returns.
    renderer->captureSynthFrameAndPerformBlock([&](const QImage& image) { still = image; });
    const QColor c = still.pixelColor(320, 240);
    EXPECT_EQ(c.red(), 255);
    // Linear 0.5 becomes 1.055 * 0.5^(1/2.4) - 0.055 = 0.735 in sRGB, and 0.735 * 255 is about
    // 188. Without the sRGB pass it would be about 128.
    EXPECT_NEAR(c.green(), 188, 2);
    EXPECT_EQ(c.blue(), 0);
}

TEST_F(RendererTest, theOutputFilterScalesToTheOutputSizeAndAnEffectRunsAtEqualSizes) {
    renderer->setOutputDims(QSizeF(1280, 720));
    frame();
    // The last images are replaced by frames on the render queue, so they are read there too. An
    // ASSERT in this lambda leaves only the lambda, not the test.
    queue->dispatchSyncToQueue([&] {
        ASSERT_TRUE(renderer->lastScaledImage());
        EXPECT_NE(renderer->lastScaledImage(), renderer->lastSynthImage());
        EXPECT_EQ(renderer->lastScaledImage()->dimensions(), (KXSize{1280, 720}));
        EXPECT_EQ(renderer->lastSynthImage()->dimensions(), (KXSize{640, 480}));
        EXPECT_EQ(renderer->outputFilter()->customOutputSize(), (KXSize{1280, 720}));
    });
    QImage output;
    renderer->captureOutputFrameAndPerformBlock([&](const QImage& image) { output = image; });
    EXPECT_EQ(output.size(), QSize(1280, 720));

    // Output and synth sizes are equal again, the case where a plain filter hands on the synth
    // image itself. A different pointer after the next frame therefore proves that the effect's
    // pass ran.
    renderer->setOutputDims(QSizeF(640, 480));
    renderer->setOutputFilter(KXFilter::filterWithContext<EffectOutput>(renderer->kestrixContext()));
    frame();
    queue->dispatchSyncToQueue([&] { EXPECT_NE(renderer->lastScaledImage(), renderer->lastSynthImage()); });
}

TEST_F(RendererTest, framesAreSkippedWithoutARackAndASizeChangeReachesRackAndDestinations) {
    // Drops the last owner of the rack. The empty journal afterwards shows that the whole frame is
    // skipped, the remote's update included.
    rack.reset();
    frame();
    EXPECT_TRUE(journal.take().empty());

    auto rack2 = std::make_shared<FakeRack>(journal);
    renderer->setRack(rack2);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(320, 240));
    EXPECT_EQ(rack2->resized, (std::pair<double, double>{320, 240}));
    EXPECT_EQ(renderer->kestrixContext()->dimensions(), (KXSize{320, 240}));
    EXPECT_DOUBLE_EQ(renderer->aspectRatio(), 320.0 / 240.0);
}

TEST_F(RendererTest, destinationsAreSetsInConnectionOrder) {
    auto capture = renderer->singleFrameCaptureDestination();
    ASSERT_TRUE(capture);
    EXPECT_EQ(renderer->destinations()->count(), 1u) << "the single-frame capture is connected at set-up";
    auto a = std::make_shared<RecordingDestination>();
    renderer->connectDestination(a);
    renderer->connectDestination(a);
    renderer->connectDestination(nullptr);
    // The count is the capture destination plus one: neither connecting the same destination twice
    // nor connecting null adds an entry.
    EXPECT_EQ(renderer->destinations()->count(), 2u);
    EXPECT_EQ(a->connects, 1);

    auto absent = std::make_shared<RecordingDestination>();
    // Removing a destination that was never connected must not call its disconnectRenderer, or it
    // would get a disconnect with no matching connect.
    renderer->destinations()->disconnect(absent);
    EXPECT_EQ(absent->disconnects, 0);

    auto quitter = std::make_shared<RecordingDestination>();
    auto after = std::make_shared<RecordingDestination>();
    quitter->confirm = true;
    renderer->connectDestination(quitter);
    renderer->connectDestination(after);
    EXPECT_TRUE(renderer->shouldConfirmQuit());
    EXPECT_EQ(after->asked, 0) << "later destinations are not asked";

    // disconnectDestination goes through the render queue, after the frame in flight.
    renderer->disconnectDestination(a);
    // An empty job serves as a barrier: the queue is serial, so once this has run, the removal
    // queued before it has run too.
    queue->dispatchSyncToQueue([] {});
    EXPECT_EQ(a->disconnects, 1);
    EXPECT_FALSE(a->isConnected());
    renderer->disconnectAllDestinations();
    EXPECT_EQ(renderer->destinations()->count(), 0u);
    // With no destinations nobody objects to quitting, so the answer is false.
    EXPECT_FALSE(HZXRendererDestinations().shouldConfirmQuit());
}

TEST_F(RendererTest, aKestrixContextKeptPastTheRendererIsLetGoByTheRenderThread) {
    frame();  // the context is current on the render queue from now on
    // A second owner, so the context outlives the renderer released below.
    auto context = renderer->kestrixContext();
    renderer->stop();
    renderer.reset();
    QOpenGLContext* left = nullptr;
    // The current context is a per-thread setting, so the question has to be asked on the render
    // queue.
    queue->dispatchSyncToQueue([&] { left = QOpenGLContext::currentContext(); });
    EXPECT_EQ(left, nullptr) << "the render thread, which may end now, keeps no context current";
    // A GL context can be current on one thread at a time, so this works only after the render
    // thread has let go of it.
    EXPECT_TRUE(context->makeCurrentContext()) << "the last holder takes the context on its own thread";
    context.reset();  // its GL objects go here, with it current
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST(SingleFrameCapture, beforeAnyFrameBothCapturesAreBlack640By480) {
    HZXSingleFrameCapture capture;
    // Used on its own with no renderer, so both captures come from what the object holds before
    // its first update.
    for (const QImage& image : {capture.captureFrameSynth(), capture.captureFrameOutput()}) {
        EXPECT_EQ(image.size(), QSize(640, 480));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    }
    EXPECT_FALSE(capture.shouldConfirmQuit());
}

TEST_F(RendererTest, theDisplayLinkRunsFramesAndTheShutdownHandshakeStopsIt) {
    // Two signals make the handshake: the test sends on this one to ask for shutdown, and the
    // renderer answers through doneReceiver once a tick has seen the request.
    auto receiver = std::make_shared<HZXSignalReceiver>();
    std::unique_ptr<HZXSignalSender> shutdownSender = receiver->sender();
    HZXSignalReceiver doneReceiver;
    renderer->setShouldShutdown(receiver);
    // Ownership moves from the unique_ptr to a new shared_ptr, so the sender still has one owner.
    renderer->setHasShutdown(std::shared_ptr<HZXSignalSender>(doneReceiver.sender().release()));

    ASSERT_TRUE(renderer->timer()->hasDisplayLink());
    renderer->start();
    // The 60 seconds are only a ceiling for slow machines; the loop ends as soon as the fifth
    // frame is drawn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rack->frames < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(rack->frames, 5);

    const auto asked = std::chrono::steady_clock::now();
    shutdownSender->send();
    doneReceiver.waitWithTimeout(10);
    // The wait's own result is not looked at, so the elapsed time tells an answer from a timeout:
    // a missing signal would take the full 10 seconds.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(seconds, 9.0) << "a tick answers, not the 10 s limit";
    const int framesAtShutdown = rack->frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rack->frames, framesAtShutdown) << "no frame after the shutdown tick";
    EXPECT_FALSE(renderer->timer()->isRunning());
    EXPECT_EQ(remote->cleanups, 1);
    // The wait above used up the one signal, so finding another here would mean a second send.
    EXPECT_FALSE(doneReceiver.check()) << "hasShutdown is sent exactly once";
}

TEST_F(RendererTest, theDisplayLinksFirstFrameWaitsForItsFiltersProgramsAndThenDrawsThemRight) {
    // A compile that takes long (a cold shader cache): the builder starts nothing until let go.
    auto context = renderer->kestrixContext();
    ASSERT_TRUE(context->buildsProgramsAhead());
    context->setProgramBuilderHeld(true);
    auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
    fader->setInput("input", KXColor::colorWithRed(1.0, 0.5, 0.0));
    fader->setControl("control", 0.5);
    rack->image = fader;
    renderer->start();
    // Polls every 5 ms for at most 60 seconds and tests the condition once more at the end, so a
    // failure shows as false and not as a hang.
    const auto until = [](const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    // Ten held ticks prove that the link is running, so the frame count of zero below comes from
    // the wait for programs and not from a dead link.
    ASSERT_TRUE(until([&] { return renderer->firstFrameTicksHeld() >= 10; })) << "the display link ticks";
    EXPECT_EQ(rack->frames, 0) << "no frame is drawn while its programs are being built";

    context->setProgramBuilderHeld(false);
    ASSERT_TRUE(until([&] { return rack->frames >= 3; })) << "the first frame comes once they are built";
    const int held = renderer->firstFrameTicksHeld();
    // Starts at 1 so that the check for 0 can pass only if the queued job really stored a value.
    uint64_t builtInFrames = 1;
    queue->dispatchSyncToQueue([&] { builtInFrames = context->programsBuiltInFrames(); });
    EXPECT_EQ(builtInFrames, 0u) << "no frame built a program itself";
    // The fader's half of (1, 0.5, 0), in sRGB: (188, ~137, 0).
    QImage still;
    renderer->captureSynthFrameAndPerformBlock([&](const QImage& image) { still = image; });
    const QColor c = still.pixelColor(320, 240);
    EXPECT_NEAR(c.red(), 188, 2);
    // Half of linear 0.5 is 0.25, which the sRGB curve takes to 0.537, and 0.537 * 255 is about
    // 137.
    EXPECT_NEAR(c.green(), 137, 2);
    EXPECT_EQ(c.blue(), 0);
    renderer->stop();

    // Only the first frame waits: a later start with a program not built draws at once (and builds it).
    context->setProgramBuilderHeld(true);
    // This filter type has not been drawn before, so its program does not exist yet. With the
    // builder held again, a start that waited for it would never draw.
    auto brightest = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
    brightest->setInput("input", fader);
    rack->image = brightest;
    const int before = rack->frames;
    renderer->start();
    ASSERT_TRUE(until([&] { return rack->frames >= before + 3; }));
    EXPECT_EQ(renderer->firstFrameTicksHeld(), held);
    queue->dispatchSyncToQueue([&] { builtInFrames = context->programsBuiltInFrames(); });
    // One program for the new filter; the fader feeding it was built before the first frame and is
    // used again.
    EXPECT_EQ(builtInFrames, 1u);
    renderer->stop();
    context->setProgramBuilderHeld(false);
}

TEST_F(RendererTest, aDelegateLettingGoOfTheLastOwnerDuringAFiringEndsTheTimerOnItsOwnThread) {
    // The shell may drop the renderer while its shutdown tick is still returning: the timer then goes on the
    // tick thread, inside a firing, and must stay whole until that firing has returned (under a memory
    // checker a timer freed inside the firing shows as reads of freed memory).
    struct Probe : HZXTimerDisplayLink {
        // Shared with the test so that the flag is still there to read after the destructor has
        // set it.
        std::shared_ptr<std::atomic<bool>> gone;
        ~Probe() override { gone->store(true); }
    };
    struct Dropping : HZXTimerDelegate {
        std::shared_ptr<HZXTimerDisplayLink> owner;
        std::atomic<int> fired{0};
        void timerFiredAt(double, double) override {
            ++fired;
            // The timer is inside its own firing when its last owner goes here.
            owner.reset();
        }
    };
    auto gone = std::make_shared<std::atomic<bool>>(false);
    // make_shared would put the timer and its counts in one block, which a remaining weak pointer
    // could keep allocated, and a late read of the timer would then go unnoticed by a memory
    // checker.
    std::shared_ptr<Probe> timer(new Probe);  // its own block: freed as soon as the last owner goes
    timer->gone = gone;
    // The renderer only lends its context and pixel format, which the timer needs to get a display
    // link. It is not started, so its own timer adds no firings.
    timer->setOpenGLContext(renderer->openGLContext());
    timer->setPixelFormat(renderer->openGLPixelFormat());
    ASSERT_TRUE(timer->hasDisplayLink());
    auto delegate = std::make_shared<Dropping>();
    delegate->owner = timer;
    timer->setDelegate(delegate);
    timer->start();
    timer.reset();  // the delegate holds the last owner
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!gone->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(gone->load());
    // More than three refreshes at 60 Hz, time for a stray tick to reach the delegate, which the
    // test still owns.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(delegate->fired, 1) << "no firing after the timer went";
}

TEST(OutputDimensions, outOfRangeOrMissingValuesReadAsTheDefaults) {
    struct Case {
        QVariant width, height;
        QSizeF expected;
    };
    // Each side is judged by itself: 4097 is past the upper limit of 4096 and falls back to 640
    // while its height of 100 is kept. Zero and negative values fall back as well, and an invalid
    // QVariant stands for a missing key.
    const Case cases[] = {
        {QVariant(), QVariant(), {640, 480}},
        {0, 480, {640, 480}},
        {4097, 100, {640, 100}},
        {4096, -5, {4096, 480}},
        {1280, 720, {1280, 720}},
    };
    for (const auto& c : cases) {
        {
            // The inner scope ends the settings object, which writes out its changes, before the
            // sizes are loaded.
            QSettings settings;
            // Both keys go first, so a case with a missing value does not read what the case
            // before it stored.
            settings.remove("HZXOutputWidth");
            settings.remove("HZXOutputHeight");
            if (c.width.isValid()) settings.setValue("HZXOutputWidth", c.width);
            if (c.height.isValid()) settings.setValue("HZXOutputHeight", c.height);
        }
        EXPECT_EQ(HZXLoadOutputDimensionsFromUserDefaults(), c.expected) << c.width.toString().toStdString();
    }
    HZXSaveOutputDimensionsToUserDefaults(1919.9, 1080.2);
    // Fractions are cut off, not rounded: 1919.9 reads back as 1919.
    EXPECT_EQ(HZXLoadOutputDimensionsFromUserDefaults(), QSizeF(1919, 1080));
}

TEST(FPSCounter, logsTheAverageAfterEachIntervalOfFrames) {
    LogCapture log;
    HZXFPSCounter counter;
    for (int i = 0; i < 30; ++i) {
        counter.frameStartedAt(1.0 / 50.0);
        counter.frameEnded();
    }
    EXPECT_FALSE(log.saw("Average FPS"));
    // The 31st start triggers the report. The expected figure is 31 frames over 30 periods of 0.02
    // s, 31 / 0.6 = 51.6667, and the frame count then starts again from zero.
    counter.frameStartedAt(1.0 / 50.0);
    EXPECT_TRUE(log.saw("Average FPS: 51.6667"));
    EXPECT_EQ(counter.frameCount(), 0u);
}

TEST(EventLoopTimer, firesOnTheStartingThreadsEventLoopUntilStopped) {
    auto timer = HZXTimer::timer<HZXTimerCocoa>();
    auto delegate = std::make_shared<CountingDelegate>();
    timer->setDelegate(delegate);
    timer->setFrequency(50.0);
    timer->start();
    timer->start();  // a second start keeps the one timer
    // This timer fires from the thread's event loop, so the test has to process events while it
    // waits; a plain sleep would let nothing fire.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    timer->stop();
    // 200 ms at 50 a second is about ten firings; four leaves room for a loaded machine.
    EXPECT_GE(delegate->fired, 4);
    EXPECT_FALSE(timer->isRunning());
    // The next 60 ms cover three periods of 20 ms, so a timer that was still active would change
    // this count.
    const int fired = delegate->fired;
    clock.restart();
    while (clock.elapsed() < 60) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(delegate->fired, fired);
}

TEST_F(RendererTest, restartWithDimensionsResizesBetweenFramesAndRunsAgain) {
    ASSERT_TRUE(renderer->timer()->hasDisplayLink());
    renderer->start();
    renderer->restartWithDimensions(QSizeF(800, 600));
    EXPECT_TRUE(renderer->timer()->isRunning());
    // Checked straight after the restart, with no wait, so the rack must have been told the new
    // size before the call returned.
    EXPECT_EQ(rack->resized, (std::pair<double, double>{800, 600}));
    // Three frames beyond this count show that the timer really runs again and does not merely
    // report that it does.
    const int before = rack->frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rack->frames < before + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    renderer->stop();
    // Reading the size of the last image on the render queue shows that the frames after the
    // restart were drawn at the new size.
    queue->dispatchSyncToQueue([&] {
        ASSERT_TRUE(renderer->lastSynthImage());
        EXPECT_EQ(renderer->lastSynthImage()->dimensions(), (KXSize{800, 600}));
    });
}
