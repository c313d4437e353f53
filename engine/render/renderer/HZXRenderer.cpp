/*
 * Draws a frame on a timer tick and hands the result to the connected destinations. timerFiredAt
 * checks for shutdown, then goes to the render queue, where the first frame may be held back.
 * render updates the rack, converts its output to sRGB and scales it if needed; drawDestinations
 * then passes on both images. GL work needs the context current on its thread, so calls from
 * elsewhere go through runOnRenderQueue. The two sizes sit behind a mutex, so a width is never
 * paired with another size's height.
 */
#include "engine/render/renderer/HZXRenderer.h"

#include "engine/model/runtime/core/HZXSignalReceiver.h"
#include "engine/render/renderer/HZXRendererLog.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageConversion.h"
#include "platform/kestrix/KXPerformanceMonitor.h"
#include "platform/kestrix/KXScaler.h"

#include <QOpenGLFunctions_3_3_Core>

#include <chrono>
#include <cstdio>

namespace {
// Steady clock, so the differences taken in render do not jump when the wall clock is set.
std::int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Drops fractions: 639.9 by 480.0 gives 639 by 480.
KXSize pixels(QSizeF size) {
    return KXSize{static_cast<int>(size.width()), static_cast<int>(size.height())};
}
}  // namespace

HZXRenderer::HZXRenderer(std::shared_ptr<QRVNDispatch> queue, std::weak_ptr<HZXRendererRemoteControl> remoteControl)
    : queue_(std::move(queue)), remoteControl_(std::move(remoteControl)) {}

std::shared_ptr<HZXRenderer> HZXRenderer::create(std::shared_ptr<QRVNDispatch> queue,
                                                 std::weak_ptr<HZXRendererRemoteControl> remoteControl) {
    std::shared_ptr<HZXRenderer> renderer(new HZXRenderer(std::move(queue), std::move(remoteControl)));
    renderer->destinations_ = std::make_shared<HZXRendererDestinations>(renderer.get());
    renderer->timer_ = HZXTimer::timer<HZXTimerDisplayLink>();
    // Runs after the shared pointer exists, because kestrixSetup calls shared_from_this(), and
    // after the destinations and timer are made, because it uses both.
    renderer->setupKestrixWithRenderingDimensions(QSizeF(640.0, 480.0));
    return renderer;
}

HZXRenderer::~HZXRenderer() {
    if (timer_) {
        timer_->stop();
        timer_->setDelegate(nullptr);
    }
    if (auto capture = capture_.load()) {
        capture->setConverter(nullptr);
    }
    // The GL objects go on the thread that holds the context (the render queue once a frame ran).
    auto release = [this] {
        auto context = kestrixContext_.load();
        // A fence can only be deleted with a context current; if the context cannot be taken, the
        // pointer is just dropped.
        const bool held = context && context->makeCurrentContext();
        if (frameFence_ && held) {
            context->functions().glDeleteSync(static_cast<GLsync>(frameFence_));
        }
        frameFence_ = nullptr;
        outputFilter_.reset();
        sRGBConverter_.reset();
        warmingReader_.reset();
        perfMonitor_.reset();
        lastSynthImage_.reset();
        lastScaledImage_.reset();
        capture_.store(nullptr);
        // Whoever still holds the context takes it on its own thread; the render thread, which may end
        // now, keeps nothing current.
        if (held) {
            context->releaseThread();
        }
        context.reset();
        kestrixContext_.store(nullptr);
    };
    if (queue_ && !queue_->queue()->isCurrent()) {
        queue_->dispatchSyncToQueue(release);
    } else {
        release();
    }
}

// The task must have run by the time this returns, since callers' lambdas capture locals by
// reference. On the queue itself, or without a queue, the task runs in place, so these calls may
// nest.
void HZXRenderer::runOnRenderQueue(const QRVNTask& task) {
    if (!queue_ || queue_->queue()->isCurrent()) {
        task();
    } else {
        queue_->dispatchSyncToQueue(task);
    }
}

void HZXRenderer::setDimensions(QSizeF size) {
    std::lock_guard<std::mutex> lock(sizesMutex_);
    dimensions_ = size;
}

QSizeF HZXRenderer::dimensions() const {
    std::lock_guard<std::mutex> lock(sizesMutex_);
    return dimensions_;
}

QSizeF HZXRenderer::outputDims() const {
    std::lock_guard<std::mutex> lock(sizesMutex_);
    return outputDims_;
}

void HZXRenderer::setOutputDims(QSizeF size) {
    std::lock_guard<std::mutex> lock(sizesMutex_);
    outputDims_ = size;
}

double HZXRenderer::aspectRatio() const {
    const QSizeF size = dimensions();
    // 640 by 480 gives about 1.333; a height of 0 gives 0 instead of dividing by it.
    return size.height() > 0.0 ? size.width() / size.height() : 0.0;
}

double HZXRenderer::outputAspectRatio() const {
    const QSizeF size = outputDims();
    return size.height() > 0.0 ? size.width() / size.height() : 0.0;
}

// Creates the context on the first call and resizes it on later ones. If creation failed, the next
// call tries again.
void HZXRenderer::setupKestrixWithRenderingDimensions(QSizeF size) {
    if (!kestrixContext_.load()) {
        setDimensions(size);
        kestrixSetup();
    } else {
        // The pair and the context's size change together between frames.
        runOnRenderQueue([&] { setDimensions(size); });
        updateDimensions();
    }
}

std::shared_ptr<KXFilter> HZXRenderer::frameReaderForWarming() const { return warmingReader_; }

void HZXRenderer::kestrixSetup() {
    std::shared_ptr<KXContext> context = KXContext::contextWithDimensions(pixels(dimensions()));
    // Returning here leaves capture_ empty and the timer without a delegate, so capture requests
    // are answered with the default image.
    if (!context) {
        HZXRendererLog::log("HZXRenderer: no OpenGL 3.3 core context could be made; no frames will be drawn.");
        return;
    }
    context->setCachingEnabled(true);
    // No frame waits for a compile: programs are built on a thread of their own.
    context->setBuildsProgramsAhead(true);
    sRGBConverter_ = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
    sRGBConverter_->prepareProgramsAhead(true);  // every frame draws it
    warmingReader_ = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
    perfMonitor_ = std::make_unique<KXPerformanceMonitor>(context);
    perfMonitor_->setAction([this](KXPerformanceMonitor& monitor) { perfMonitorCallback(monitor); });
    perfMonitor_->setEnabled(false);
    kestrixContext_.store(context);

    auto capture = std::make_shared<HZXSingleFrameCapture>();
    // Weak, because the renderer holds the capture and a strong pointer would close a cycle. Once
    // the renderer is gone, the converter answers a null image.
    std::weak_ptr<HZXRenderer> weakSelf = weak_from_this();
    capture->setConverter([weakSelf](const std::shared_ptr<KXImage>& image) {
        auto self = weakSelf.lock();
        return self ? self->readBack(image) : QImage();
    });
    capture_.store(capture);
    connectDestination(capture);

    timer_->setDelegate(shared_from_this());
    timer_->setOpenGLContext(context->openGLContext());
    timer_->setPixelFormat(context->openGLPixelFormat());
    // Frames take the context on the render queue.
    context->releaseThread();
}

void HZXRenderer::updateDimensions() {
    const QSizeF size = dimensions();
    runOnRenderQueue([&] {
        if (auto context = kestrixContext_.load(); context && context->makeCurrentContext()) {
            context->setDimensions(pixels(size));
        }
    });
    if (auto target = rack()) {
        target->rendererDimensionsChanged(size.width(), size.height());
    }
    destinations_->rendererReshaped();
}

// Works on the calling thread without changing queues, so it belongs on the render queue between
// two frames. Unlike updateDimensions it tells neither the rack nor the destinations.
void HZXRenderer::setDimensionsBetweenFrames(QSizeF size) {
    setDimensions(size);
    if (auto context = kestrixContext_.load(); context && context->makeCurrentContext()) {
        context->setDimensions(pixels(size));
    }
}

void HZXRenderer::destinationsReshaped() { destinations_->rendererReshaped(); }

// Stopping first keeps ticks out while the size, the rack and the destinations change. The timer
// is started afterwards even if it was not running before.
void HZXRenderer::restartWithDimensions(QSizeF size) {
    stop();
    runOnRenderQueue([&] { setDimensions(size); });
    updateDimensions();
    start();
}

void HZXRenderer::start() {
    timer_->start();
}

void HZXRenderer::stop() {
    timer_->stop();
}

void HZXRenderer::connectDestination(const std::shared_ptr<HZXRendererDestination>& destination) {
    destinations_->connect(destination);
}

void HZXRenderer::disconnectDestination(const std::shared_ptr<HZXRendererDestination>& destination) {
    // The queued task holds the set weakly, so it does not keep it alive, but holds the
    // destination strongly until it has been removed. The call does not wait for that, so a frame
    // may still reach the destination after it returns.
    std::weak_ptr<HZXRendererDestinations> set = destinations_;
    queue_->dispatchAsyncToQueue([set, destination] {
        if (auto destinations = set.lock()) {
            destinations->disconnect(destination);
        }
    });
}

void HZXRenderer::disconnectAllDestinations() {
    destinations_->disconnectAll();
}

void HZXRenderer::setOutputFilter(std::shared_ptr<HZXFilterOutput> filter) {
    // Swapped on the render queue, so a frame sees one filter throughout. A null filter makes
    // render create the default one on the next frame.
    runOnRenderQueue([&] { outputFilter_ = std::move(filter); });
}

void HZXRenderer::captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block) {
    // capture_ is null if no context could be made; the block then runs at once with the default
    // image.
    if (auto capture = capture_.load()) {
        capture->captureSynthFrameAndPerformBlock(block);
    } else if (block) {
        block(HZXSingleFrameCapture::createDefaultImage());
    }
}

void HZXRenderer::captureOutputFrameAndPerformBlock(const std::function<void(const QImage&)>& block) {
    if (auto capture = capture_.load()) {
        capture->captureOutputFrameAndPerformBlock(block);
    } else if (block) {
        block(HZXSingleFrameCapture::createDefaultImage());
    }
}

// Gives a null QImage when the image is missing or the context cannot be taken. Called from within
// a frame, it runs in place.
QImage HZXRenderer::readBack(const std::shared_ptr<KXImage>& image) {
    QImage picture;
    runOnRenderQueue([&] {
        auto context = kestrixContext_.load();
        if (context && image && context->makeCurrentContext()) {
            picture = imageWithKXImage(*context, image);
        }
    });
    return picture;
}

bool HZXRenderer::shouldConfirmQuit() {
    return destinations_->shouldConfirmQuit();
}

void HZXRenderer::setShouldShutdown(std::shared_ptr<HZXSignalReceiver> receiver) {
    shouldShutdown_ = std::move(receiver);
}

void HZXRenderer::setHasShutdown(std::shared_ptr<HZXSignalSender> sender) {
    hasShutdown_ = std::move(sender);
}

QOpenGLContext* HZXRenderer::openGLContext() const {
    auto context = kestrixContext_.load();
    return context ? context->openGLContext() : nullptr;
}

QSurfaceFormat HZXRenderer::openGLPixelFormat() const {
    auto context = kestrixContext_.load();
    return context ? context->openGLPixelFormat() : QSurfaceFormat();
}

// With render's marks at 0, 2, 5 and 6 ms this gives 5 outside GL, 1 submitting, 2 updating, and 5
// - 2 = 3 for the rest.
HZXRenderer::FrameTimings HZXRenderer::lastFrameTimings() const {
    const std::int64_t outside = outsideGLNanos_.load();
    const std::int64_t update = updateNanos_.load();
    return FrameTimings{outside, glSubmitNanos_.load(), update, outside - update};
}

void HZXRenderer::timerFiredAt(double time, double timeSinceLastFiring) {
    if (shutDown_.load()) {
        return;
    }
    if (shouldShutdown_ && shouldShutdown_->check()) {
        // Set first so that later ticks return at once and do not repeat the shutdown. The sender
        // fires last, after the timer has been stopped and the remote control has cleaned up.
        shutDown_.store(true);
        timer_->stop();
        if (auto remote = remoteControl()) {
            remote->cleanup();
        }
        if (hasShutdown_) {
            hasShutdown_->send();
        }
        return;
    }
    // this and the time: small enough for std::function to keep inline, so a tick allocates nothing.
    (void)timeSinceLastFiring;
    queue_->dispatchSyncToQueue([this, time] {
        if (!holdsFirstFrame()) runOneFrameAt(time, 0.0);
    });
}

// Returns true when the tick must draw nothing. If programs are missing for two ticks, those two
// are held, the third only warms up and the fourth draws. After giving up, the warm-up is skipped
// and the frame draws at once.
bool HZXRenderer::holdsFirstFrame() {
    // A frame not shown yet is not a dropped one: the display link's first frame is put off, tick by
    // tick, while the programs of the patch's filters are still being built on the builder's threads
    // (a cold shader cache), so that it draws with them rather than compile them itself. Bounded: past
    // the limit it draws and builds what is missing, as any frame would.
    if (firstFrameDrawn_) return false;
    auto context = kestrixContext_.load();
    // Answers false without marking the first frame as drawn: runOneFrameAt makes the same checks
    // and returns, and the wait still applies once a rack and a context exist.
    if (!rack() || !context || !context->makeCurrentContext()) return false;
    size_t missing = 0;
    const auto wait = context->waitForNeededPrograms(firstFrameDueNanos_, missing);
    if (wait == KXContext::NeededProgramsWait::Wait) {
        firstFrameTicksHeld_.fetch_add(1);
        return true;
    }
    if (wait == KXContext::NeededProgramsWait::GaveUp) {
        HZXRendererLog::log("HZXRenderer: the first frame waited " + std::to_string(KXContext::kNeededProgramsWaitSeconds) +
                            " s for " + std::to_string(missing) + " programs being built; it builds them itself");
    } else if (!firstFrameWarmed_) {
        // One more tick not shown: the frame's passes drawn once in a corner, with the pictures, formats
        // and samplers the frame draws with, so that the driver's code for this context's draw states
        // (which the builder's trial draws only approach) is made here rather than in the first frames.
        firstFrameWarmed_ = true;
        if (auto end = rack()->finalOutput()) {
            // Lives until the end of this block, so the draw and the flush happen inside its
            // lifetime and later frames do not.
            KXContext::Warming warming(*context);
            sRGBConverter_->setInput(std::move(end));
            sRGBConverter_->drawWithContext(*context);
            context->functions().glFlush();
        }
        firstFrameTicksHeld_.fetch_add(1);
        return true;
    }
    firstFrameDrawn_ = true;
    return false;
}

void HZXRenderer::runOneFrameAt(double time, double) {
    auto target = rack();
    auto context = kestrixContext_.load();
    if (!target || !context || !context->makeCurrentContext()) {
        return;
    }
    render(time);
    drawDestinations();
}

void HZXRenderer::render(double time) {
    auto context = kestrixContext_.load();
    auto target = rack();
    if (!context || !target) {
        return;
    }
    const std::int64_t started = nowNanos();
    if (auto remote = remoteControl()) {
        remote->update();
    }
    target->updateCore();
    const std::int64_t updated = nowNanos();
    target->updateForDraw(time);
    const std::int64_t pulled = nowNanos();

    std::shared_ptr<KXDrawable> finalOutput = target->finalOutput();
    // Without an output a black image takes the same path, so the destinations still get a frame.
    if (!finalOutput) {
        finalOutput = context->blackImage();
    }
    sRGBConverter_->setInput(std::move(finalOutput));
    std::shared_ptr<KXImage> synth = sRGBConverter_->drawWithContext(*context);

    if (!outputFilter_) {
        outputFilter_ = KXFilter::filterWithContext<HZXFilterOutput>(context);
        outputFilter_->setScaler(std::make_shared<KXScalerFill>());
    }
    const QSizeF output = outputDims();
    const KXSize synthSize = synth ? synth->dimensions() : KXSize{};
    const bool sizesDiffer = output.width() != static_cast<double>(synthSize.width) ||
                             output.height() != static_cast<double>(synthSize.height);
    std::shared_ptr<KXImage> scaled = synth;
    // A plain filter at equal sizes is skipped, and both results are then the same image. With
    // synth at 640 by 480 and output at 1280 by 720 the filter draws; it also does for an output
    // width of 640.5, which differs from 640 but is drawn as 640.
    if (outputFilter_->isOutputEffect() || sizesDiffer) {
        outputFilter_->setInput(synth);
        outputFilter_->setCustomOutputSize(pixels(output));
        outputFilter_->setUsesCustomOutputSize(true);
        scaled = outputFilter_->drawWithContext(*context);
    }
    lastSynthImage_ = std::move(synth);
    lastScaledImage_ = std::move(scaled);
    // The views sample these images in their own contexts: they wait on this fence (on the GPU, not
    // here) before drawing. It goes in before the flush, which sends it along with the frame.
    QOpenGLFunctions_3_3_Core& gl = context->functions();
    // GL puts off deleting a fence that is still being waited on, so a view waiting for the
    // previous frame is not disturbed.
    if (frameFence_) {
        gl.glDeleteSync(static_cast<GLsync>(frameFence_));
    }
    frameFence_ = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    context->flush();
    const std::int64_t submitted = nowNanos();
    outsideGLNanos_.store(pulled - started);
    updateNanos_.store(updated - started);
    glSubmitNanos_.store(submitted - pulled);
}

void HZXRenderer::drawDestinations() {
    // Reads the images render left in the members, so it has to run after it.
    destinations_->update(lastSynthImage_, lastScaledImage_);
}

void HZXRenderer::perfMonitorCallback(KXPerformanceMonitor& monitor) {
    char line[64];
    // The division takes nanoseconds to milliseconds: 16700000 prints as 16.700000ms.
    std::snprintf(line, sizeof line, "Frame Time: %fms", static_cast<double>(monitor.latestResults()) / 1000000.0);
    HZXRendererLog::log(line);
}
