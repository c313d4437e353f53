#include "engine/render/video_in/HZXPipeWireOutput.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXPixelReader.h"
#include "platform/pipewire/PWVideoSource.h"

#include <QOpenGLContext>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>

namespace {
// Frames in flight between the start of a readback and its take.
constexpr int kReadbackDepth = 3;

// The outputs alive now. A queued readback runs only for an output listed here, under the lock, and
// an output leaves the list (under the lock) before it goes: a readback never touches a freed output.
std::mutex& liveOutputsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<const HZXPipeWireOutput*>& liveOutputs() {
    static std::set<const HZXPipeWireOutput*> outputs;
    return outputs;
}
}  // namespace

std::shared_ptr<HZXPipeWireOutput> HZXPipeWireOutput::create(std::string name) {
    return std::shared_ptr<HZXPipeWireOutput>(new HZXPipeWireOutput(std::move(name)));
}

HZXPipeWireOutput::HZXPipeWireOutput(std::string name) : name_(std::move(name)) {
    std::lock_guard lock(liveOutputsMutex());
    liveOutputs().insert(this);
}

HZXPipeWireOutput::~HZXPipeWireOutput() {
    {
        std::lock_guard lock(liveOutputsMutex());
        liveOutputs().erase(this);
    }
    stopServer();
}

std::string HZXPipeWireOutput::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void HZXPipeWireOutput::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

bool HZXPipeWireOutput::hasServer() const {
    std::lock_guard lock(mutex_);
    return source_ != nullptr;
}

uint32_t HZXPipeWireOutput::nodeId() const {
    std::lock_guard lock(mutex_);
    return source_ ? source_->nodeId() : 0;
}

std::pair<int, int> HZXPipeWireOutput::offeredSize() const {
    std::lock_guard lock(mutex_);
    if (!source_) return {0, 0};
    return {source_->layout().width, source_->layout().height};
}

uint64_t HZXPipeWireOutput::framesSent() const {
    std::lock_guard lock(mutex_);
    return source_ ? source_->framesSent() : 0;
}

void HZXPipeWireOutput::connectRenderer(HZXRenderer* renderer) {
    if (!renderer) return;
    renderer_.store(renderer);
    context_ = renderer->kestrixContext();
    renderQueue_ = renderer->queue();
    if (const auto& timer = renderer->timer()) {
        framesPerSecond_ = std::max(1, int(std::lround(timer->frequency())));
    }
    const QSizeF size = renderer->outputDims();
    startServer(int(size.width()), int(size.height()));
}

void HZXPipeWireOutput::disconnectRenderer(HZXRenderer*) {
    stopServer();
    renderer_.store(nullptr);
}

void HZXPipeWireOutput::rendererReshaped() {
    HZXRenderer* renderer = renderer_.load();
    if (!renderer || !hasServer()) return;
    const QSizeF size = renderer->outputDims();
    {
        std::lock_guard lock(mutex_);
        const PWVideoLayout& layout = source_->layout();
        if (layout.width == int(size.width()) && layout.height == int(size.height())) return;
    }
    remakeServer(int(size.width()), int(size.height()));
}

void HZXPipeWireOutput::remakeServer(int width, int height) {
    std::shared_ptr<PWVideoSource> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(source_);
    }
    // Its thread is joined here: nothing copies from the held frame any more. A frame handed
    // before, of the old size, is dropped by the new source.
    old.reset();
    startServer(width, height);
}

void HZXPipeWireOutput::startServer(int width, int height) {
    std::lock_guard lock(mutex_);
    if (source_) return;  // connecting twice keeps the first source
    PWVideoSource::Options options;
    options.description = name_;
    options.applicationName = HZXGlobalSettings::appName();
    options.format = PWPixelFormat::RGBA;
    options.width = width;
    options.height = height;
    options.framesPerSecond = 0;  // one frame per rendered frame
    options.announcedFramesPerSecond = framesPerSecond_;
    std::string error;
    auto handover = handover_;
    options.claimFrame = [handover, width, height] {
        int expected = Handover::kHanded;
        if (!handover->phase.compare_exchange_strong(expected, Handover::kCopying)) return false;
        if (handover->width == width && handover->height == height) return true;
        // A frame of the old size right after a size change, before the source is made anew: dropped.
        handover->phase.store(Handover::kDone);
        return false;
    };
    options.unclaimFrame = [handover] { handover->phase.store(Handover::kHanded); };
    source_ = PWVideoSource::create(
        options,
        [handover](uint8_t* data, const PWVideoLayout& layout, uint64_t) {
            // PipeWire's thread: the claimed frame, turned upright, into the shared buffer.
            const size_t rowBytes = size_t(layout.width) * 4;
            const size_t stride = layout.planes[0].bytesPerRow;
            for (int y = 0; y < layout.height; ++y) {
                std::memcpy(data + size_t(y) * stride, handover->pixels + size_t(layout.height - 1 - y) * rowBytes,
                            rowBytes);
            }
            handover->phase.store(Handover::kDone);
        },
        &error);
    if (!source_) {
        HZXVideoInLog::error("The video output \"" + name_ + "\" could not be offered to other programs: " + error);
    }
}

void HZXPipeWireOutput::stopServer() {
    std::shared_ptr<PWVideoSource> source;
    {
        std::lock_guard lock(mutex_);
        source = std::move(source_);
    }
    source.reset();  // withdraws the node from consumers
    {
        std::lock_guard lock(pendingMutex_);
        pending_.reset();
    }
    // The readback buffers are GL objects of the render queue's context: they go there.
    if (auto queue = renderQueue_.lock()) {
        std::weak_ptr<HZXPipeWireOutput> weak = weak_from_this();
        if (!weak.expired() && !queue->queue()->isCurrent()) {
            queue->dispatchAsyncToQueue([weak] {
                if (auto self = weak.lock()) {
                    self->reader_.reset();  // releases a held frame: the stream's thread is gone
                    self->handover_->phase.store(Handover::kIdle);
                }
            });
        }
    }
}

bool HZXPipeWireOutput::shouldConfirmQuit() {
    std::lock_guard lock(mutex_);
    return source_ && source_->isStreaming();
}

void HZXPipeWireOutput::update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>& scaled) {
    if (!scaled) return;
    const KXSize size = scaled->dimensions();
    bool resized = false;
    {
        std::lock_guard lock(mutex_);
        if (!source_) return;
        const PWVideoLayout& layout = source_->layout();
        resized = layout.width != size.width || layout.height != size.height;
        if (!resized && !source_->isStreaming()) return;  // nobody watches: no GPU work
    }
    if (resized) {
        if (size.width > 0 && size.height > 0) remakeServer(size.width, size.height);
        return;  // consumers link to the new source; the frames after this one go to it
    }
    auto queue = renderQueue_.lock();
    if (!queue) return;
    {
        std::lock_guard lock(pendingMutex_);
        pending_ = scaled;
    }
    if (readbackQueued_.exchange(true)) return;  // the last one has not run yet: it takes this image
    // A bare pointer keeps the task in the function's own storage (nothing allocated per frame); the
    // task runs it only while the output is alive (see liveOutputs).
    queue->dispatchAsyncToQueue([self = this] {
        std::lock_guard lock(liveOutputsMutex());
        if (!liveOutputs().count(self)) return;
        self->readbackQueued_.store(false);
        self->readBackOnRenderQueue();
    });
}

void HZXPipeWireOutput::readBackOnRenderQueue() {
    const auto started = std::chrono::steady_clock::now();
    struct Timed {
        std::chrono::steady_clock::time_point started;
        std::atomic<uint64_t>& total;
        ~Timed() {
            total.fetch_add(uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count()));
        }
    } timed{started, renderQueueNanos_};
    std::shared_ptr<KXImage> image;
    {
        std::lock_guard lock(pendingMutex_);
        image = std::move(pending_);
    }
    auto context = context_.lock();
    if (!context) return;
    if (QOpenGLContext::currentContext() != context->openGLContext() && !context->makeCurrentContext()) return;
    if (!reader_) reader_ = std::make_shared<KXPixelReader>(context, kReadbackDepth);
    Handover& handover = *handover_;
    // The frame handed last: copied (released now), or still untaken because no process call came
    // (taken back, so that a newer one goes instead), or being copied (kept until the next frame).
    int untaken = Handover::kHanded;
    if (handover.phase.load() == Handover::kDone ||
        handover.phase.compare_exchange_strong(untaken, Handover::kIdle)) {
        reader_->releaseHeld();
        handover.phase.store(Handover::kIdle);
    }
    // One frame held for the stream and one on its way back are enough: a consumer slower than the
    // frame loop costs no readbacks that would never be sent, and the frame sent is at most one old.
    if (image && reader_->framesInFlight() < 2 && reader_->enqueue(image)) readbacksStarted_.fetch_add(1);
    if (handover.phase.load() != Handover::kIdle) return;  // the stream's thread still copies the last one
    KXSize size;
    const uint8_t* pixels = reader_->holdFinished(size);
    if (!pixels) return;
    handover.pixels = pixels;
    handover.width = size.width;
    handover.height = size.height;
    handover.phase.store(Handover::kHanded);
    std::shared_ptr<PWVideoSource> source;
    {
        std::lock_guard lock(mutex_);
        source = source_;
    }
    if (source) source->publish();
}
