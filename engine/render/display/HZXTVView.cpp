#include "engine/render/display/HZXTVView.h"

#include "engine/render/gl3/hzx_opengl.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererLog.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

#include <QOpenGLExtraFunctions>
#include <QResizeEvent>

#include <mutex>

namespace {
constexpr unsigned kGlFramebuffer = 0x8D40;
constexpr unsigned kGlFramebufferComplete = 0x8CD5;
constexpr unsigned long long kGlTimeoutIgnored = 0xFFFFFFFFFFFFFFFFull;
constexpr unsigned kGlRgba = 0x1908;
constexpr unsigned kGlUnsignedByte = 0x1401;

// The drawing stack's entry points are loaded once, in the first context that draws.
void loadDrawingEntryPoints() {
    static std::once_flag once;
    std::call_once(once, [] { hzx_opengl_init(); });
}
}  // namespace

HZXTVView::~HZXTVView() {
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
