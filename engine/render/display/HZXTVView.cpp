#include "engine/render/display/HZXTVView.h"

#include "engine/render/gl3/hzx_opengl.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererLog.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>
#include <QResizeEvent>
#include <QThread>

#include <mutex>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr unsigned kGlFramebuffer = 0x8D40;
constexpr unsigned kGlFramebufferComplete = 0x8CD5;
constexpr unsigned long long kGlTimeoutIgnored = 0xFFFFFFFFFFFFFFFFull;
constexpr unsigned kGlRgba = 0x1908;
constexpr unsigned kGlUnsignedByte = 0x1401;
// The first draw made ahead runs behind the frame loop (as the program builder's workers do): the window
// shows a second or so after the first frames, and those frames are what it must not slow.
constexpr int kDrawAheadNiceness = 10;
// Points of the picture drawn ahead of a window without a size.
constexpr double kStandInWidth = 64, kStandInHeight = 64;

// The drawing stack's entry points are loaded once, in the first context that draws.
void loadDrawingEntryPoints() {
    static std::once_flag once;
    std::call_once(once, [] { hzx_opengl_init(); });
}
}  // namespace

HZXTVView::~HZXTVView() {
    endFirstDrawPreparation();
    // The context lives on the thread that draws: it goes there, not current anywhere.
    if (context_) {
        runOnDrawingQueue([this] {
            if (QOpenGLContext::currentContext() == context_.get()) {
                context_->doneCurrent();
            }
            context_.reset();
        });
    }
}

void HZXTVView::setup() {
    HZXOpenGLView::setup();
    currentFrameSize_.store({double(width()), double(height())});
    scaleFactor_.store(1.0);
}

void HZXTVView::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    currentFrameSize_.store({double(width()), double(height())});
    scaleFactor_.store(calculatedBackingScaleFactor());
}

void HZXTVView::backingStoreScaleUpdated() {
    HZXOpenGLView::backingStoreScaleUpdated();
    scaleFactor_.store(calculatedBackingScaleFactor());
}

QSizeF HZXTVView::scaledFrameSize() const {
    return QSizeF(width(), height()) * devicePixelRatio();
}

double HZXTVView::calculatedBackingScaleFactor() const {
    const double backing = scaledFrameSize().width();
    if (backing == 0.0 || width() == 0) {
        return 1.0;
    }
    return backing / double(width());
}

void HZXTVView::connectRenderer(HZXRenderer* renderer) {
    if (!renderer || !renderer->kestrixContext() || !renderer->openGLContext()) {
        return;
    }
    std::lock_guard<std::mutex> lock(contextLock_);
    if (!context_ && !createSharedOpenGLContextFrom(renderer->openGLContext())) {
        HZXRendererLog::log("HZXTVView: no OpenGL context sharing the renderer's could be made; the view stays empty.");
        return;
    }
    renderer_.store(renderer);
    drawingQueue_ = renderer->destinations()->queue();
    clearImages();
    rendererConnected_.store(true);
    if (!handle() && !firstDrawMade_ && firstDraw_.load() == FirstDraw::InAFrame) {
        beginFirstDrawPreparation();
    }
}

void HZXTVView::beginFirstDrawPreparation() {
    // The window's own format: the picture drawn ahead has the colour buffer the window will have, one
    // of the draw states the driver's code is made for.
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(requestedFormat());
    surface->create();
    if (!surface->isValid() || !surface->handle()) {
        return;  // none, or a hidden window standing in for one, which belongs on the GUI thread
    }
    preparationSurface_ = std::move(surface);
    // Not current anywhere: the preparation takes it, and after it the thread that draws.
    context_->moveToThread(nullptr);
    firstDraw_.store(FirstDraw::AwaitingImages);
    preparationThread_ = std::thread([this] { prepareFirstDraw(); });
}

void HZXTVView::prepareFirstDraw() {
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kDrawAheadNiceness);
    std::shared_ptr<KXImage> synth, scaled;
    {
        std::unique_lock<std::mutex> lock(preparationMutex_);
        preparationWake_.wait(lock, [this] { return preparationCancelled_ || preparationSynth_ || preparationScaled_; });
        if (!preparationSynth_ && !preparationScaled_) {
            return;  // gone before its first frame
        }
        synth = std::move(preparationSynth_);
        scaled = std::move(preparationScaled_);
    }
    bool drawn = false;
    {
        std::lock_guard<std::mutex> lock(contextLock_);
        context_->moveToThread(QThread::currentThread());
        if (context_->makeCurrent(preparationSurface_.get())) {
            loadDrawingEntryPoints();
            // The picture is never shown, so it does not wait for the renderer's fence.
            lazySetupOpenGLSettings();
            drawingAhead_ = true;
            drawn = drawPicture(synth, scaled);
            drawingAhead_ = false;
            context_->functions()->glFinish();  // the driver's code made before the frames take the context
            context_->doneCurrent();
        }
        context_->moveToThread(nullptr);
        firstDrawMade_ = drawn;
    }
    synth.reset();
    scaled.reset();
    firstDrawPrepared_.store(drawn);
    firstDraw_.store(drawn ? FirstDraw::Done : FirstDraw::InAFrame, std::memory_order_release);
}

HZXTVView::FrameSize HZXTVView::frameSizeToDraw() const {
    const FrameSize size = currentFrameSize();
    if (drawingAhead_ && !(size.width > 0 && size.height > 0)) {
        return {kStandInWidth, kStandInHeight};
    }
    return size;
}

void HZXTVView::endFirstDrawPreparation() {
    if (!preparationThread_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(preparationMutex_);
        preparationCancelled_ = true;
    }
    preparationWake_.notify_all();
    preparationThread_.join();
    preparationSurface_.reset();
    {
        std::lock_guard<std::mutex> lock(preparationMutex_);
        preparationSynth_.reset();
        preparationScaled_.reset();
    }
    if (firstDraw_.load() != FirstDraw::Done) {
        firstDraw_.store(FirstDraw::InAFrame);
    }
}

bool HZXTVView::createSharedOpenGLContextFrom(QOpenGLContext* shared) {
    QSurfaceFormat format = shared->format();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);  // the frame loop waits for the destinations: never for the display
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    context->setShareContext(shared);
    if (!context->create() || !context->shareContext()) {
        return false;
    }
    context_ = std::move(context);
    return true;
}

void HZXTVView::disconnectRenderer(HZXRenderer*) {
    endFirstDrawPreparation();
    clearImages();
    rendererConnected_.store(false);
    renderer_.store(nullptr);
}

void HZXTVView::clearImages() {
    synthImage_.reset();
    scaledImage_.reset();
}

bool HZXTVView::framebufferStatusComplete() {
    return context_->functions()->glCheckFramebufferStatus(kGlFramebuffer) == kGlFramebufferComplete;
}

bool HZXTVView::isFramebufferComplete() {
    if (!framebufferComplete_) {
        framebufferComplete_ = framebufferStatusComplete();
    }
    return framebufferComplete_;
}

void HZXTVView::lazySetupOpenGLSettings() {
    if (openGLSettingsComplete_) {
        return;
    }
    setupOpenGLSettings();
    openGLSettingsComplete_ = true;
}

void HZXTVView::update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    if (!rendererConnected_.load()) {
        return;
    }
    if (synth) {
        synthImage_ = synth;
    }
    if (scaled) {
        scaledImage_ = scaled;
    }
    switch (firstDraw_.load(std::memory_order_acquire)) {
        case FirstDraw::AwaitingImages:
            if (synth || scaled) {
                {
                    std::lock_guard<std::mutex> lock(preparationMutex_);
                    if (preparationCancelled_) {
                        return;
                    }
                    preparationSynth_ = synthImage_;
                    preparationScaled_ = scaledImage_;
                    firstDraw_.store(FirstDraw::DrawingAhead);
                }
                preparationWake_.notify_one();
            }
            return;
        case FirstDraw::DrawingAhead:
            return;  // the preparation has the context
        case FirstDraw::InAFrame:
        case FirstDraw::Done:
            break;
    }
    std::lock_guard<std::mutex> lock(contextLock_);
    if (!makeCurrentContext()) {
        return;
    }
    loadDrawingEntryPoints();
    if (HZXRenderer* r = renderer_.load(); r && r->frameFence()) {
        // The renderer's context wrote the images: their pixels are complete before we sample them.
        context_->extraFunctions()->glWaitSync(static_cast<GLsync>(r->frameFence()), 0, kGlTimeoutIgnored);
    }
    if (isFramebufferComplete()) {
        lazySetupOpenGLSettings();
        if (!firstDrawMade_) {
            firstDrawMade_ = true;
            firstDrawsInFrames_.fetch_add(1);
        }
        redraw(synthImage_, scaledImage_);
    }
}

void HZXTVView::present() {
    if (captureRequested_.exchange(false)) {
        const QSizeF pixels = scaledFrameSize();
        QImage frame(int(pixels.width()), int(pixels.height()), QImage::Format_RGBA8888);
        if (!frame.isNull()) {
            context_->functions()->glReadPixels(0, 0, frame.width(), frame.height(), kGlRgba, kGlUnsignedByte,
                                                frame.bits());
            std::lock_guard<std::mutex> lock(captureMutex_);
            captured_ = frame.mirrored();  // GL's rows run bottom to top
        }
    }
    context_->swapBuffers(this);
}

std::optional<QImage> HZXTVView::takeCapturedFrame() {
    std::lock_guard<std::mutex> lock(captureMutex_);
    return std::exchange(captured_, std::nullopt);
}

void HZXTVView::runOnDrawingQueue(const std::function<void()>& task) {
    auto queue = drawingQueue_.lock();
    if (!queue || queue->queue()->isCurrent()) {
        task();
        return;
    }
    queue->dispatchSyncToQueue(task);
}
