#pragma once
// Drives every frame. The display-link timer ticks on its own thread; each tick it lets through runs one
// frame synchronously on the rack's serial render queue ("Render"): the remote-control update, the core
// update, the pull of the working patch, the sRGB conversion of the patch's image and the output filter
// (effect and scaling to the output size), then both images go to every destination on the destinations'
// own serial queue. Frames never wait on the main thread. The renderer owns the one GPU context, created
// on the thread that makes the renderer (the GUI thread) and then handed to the render queue.
//
// Threads: construction, sizes, destinations, filters and the shutdown signals are set from the main
// thread; frames run on the render queue; ticks on the timer's thread.
#include "engine/render/HZXFilterOutput.h"
#include "engine/render/renderer/HZXRendererDestinations.h"
#include "engine/render/renderer/HZXRendererRack.h"
#include "engine/render/renderer/HZXRendererRemoteControl.h"
#include "engine/render/renderer/HZXSingleFrameCapture.h"
#include "engine/render/renderer/HZXTimerDisplayLink.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QSizeF>
#include <QSurfaceFormat>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class HZXSignalReceiver;
class HZXSignalSender;
class KXContext;
class KXFilter;
class KXFilterConvertToSRGB;
class KXImage;
class KXPerformanceMonitor;
class QOpenGLContext;

class HZXRenderer : public HZXTimerDelegate, public std::enable_shared_from_this<HZXRenderer> {
public:
    // Where one frame's time went, in nanoseconds of the monotonic clock: the work outside GL (remote
    // control, core update, pull bookkeeping) and the GL submission of the sRGB and output passes.
    struct FrameTimings {
        std::int64_t outsideGLNanos = 0;  // updateNanos + pullNanos
        std::int64_t glSubmitNanos = 0;
        std::int64_t updateNanos = 0;  // remote-control and core update
        std::int64_t pullNanos = 0;    // the pull of the working patch
    };

    // initWithQueue:andRemoteControl: (the render queue, kept strongly; the facade, kept weakly). Builds the
    // GPU side at 640 by 480 on the calling thread; the timer is not started.
    static std::shared_ptr<HZXRenderer> create(std::shared_ptr<QRVNDispatch> queue,
                                               std::weak_ptr<HZXRendererRemoteControl> remoteControl = {});
    ~HZXRenderer() override;
    HZXRenderer(const HZXRenderer&) = delete;
    HZXRenderer& operator=(const HZXRenderer&) = delete;

    void setupKestrixWithRenderingDimensions(QSizeF size);
    void kestrixSetup();
    void updateDimensions();
    void restartWithDimensions(QSizeF size);
    // Render queue, between two frames: the rendering size and the GPU context's change together, for a patch put
    // in place in the same task (a live switch to a patch of another size: the frames go on). The rack tells the
    // patch; the destinations are told with destinationsReshaped.
    void setDimensionsBetweenFrames(QSizeF size);
    // Main thread: the destinations hear that the frames' size changed.
    void destinationsReshaped();
    void start();
    void stop();

    void connectDestination(const std::shared_ptr<HZXRendererDestination>& destination);
    void disconnectDestination(const std::shared_ptr<HZXRendererDestination>& destination);
    void disconnectAllDestinations();
    void setOutputFilter(std::shared_ptr<HZXFilterOutput> filter);
    std::shared_ptr<HZXFilterOutput> outputFilter() const { return outputFilter_; }
    void captureSynthFrameAndPerformBlock(const std::function<void(const QImage&)>& block);
    void captureOutputFrameAndPerformBlock(const std::function<void(const QImage&)>& block);
    bool shouldConfirmQuit();

    // The timer's delegate operation (timer thread). The first frame it runs waits, tick by tick and
    // at most a few seconds, while the programs of the rack's filters are still being built ahead (the
    // context's builder), then one tick more in which its passes are drawn once in a corner, so that no
    // shown frame compiles; runOneFrameAt draws at once.
    void timerFiredAt(double time, double timeSinceLastFiring) override;
    // Ticks the first frame waited for programs (holdsFirstFrame), for tests and figures.
    int firstFrameTicksHeld() const { return firstFrameTicksHeld_.load(); }
    // One frame, on the render queue.
    void runOneFrameAt(double time, double timeSinceLast);
    void render(double time);
    void drawDestinations();
    void perfMonitorCallback(KXPerformanceMonitor& monitor);

    std::shared_ptr<HZXRendererRack> rack() const { return rack_.load().lock(); }
    void setRack(const std::shared_ptr<HZXRendererRack>& rack) { rack_.store(rack); }
    std::shared_ptr<HZXRendererRemoteControl> remoteControl() const { return remoteControl_.load().lock(); }
    void setRemoteControl(const std::weak_ptr<HZXRendererRemoteControl>& remote) { remoteControl_.store(remote); }
    void setShouldShutdown(std::shared_ptr<HZXSignalReceiver> receiver);
    void setHasShutdown(std::shared_ptr<HZXSignalSender> sender);

    std::shared_ptr<KXContext> kestrixContext() const { return kestrixContext_.load(); }
    // A filter that reads a frame's end as the frames are read (the sRGB conversion), for warming draws: the
    // programs built through it are those the frames run. Null before the GPU layer is set up. Render queue.
    std::shared_ptr<KXFilter> frameReaderForWarming() const;
    QOpenGLContext* openGLContext() const;
    QSurfaceFormat openGLPixelFormat() const;
    const std::shared_ptr<QRVNDispatch>& queue() const { return queue_; }
    const std::shared_ptr<HZXTimerDisplayLink>& timer() const { return timer_; }
    const std::shared_ptr<HZXRendererDestinations>& destinations() const { return destinations_; }
    std::shared_ptr<HZXSingleFrameCapture> singleFrameCaptureDestination() const { return capture_.load(); }
    KXPerformanceMonitor* perfMonitor() const { return perfMonitor_.get(); }
    // Render queue only.
    const std::shared_ptr<KXImage>& lastSynthImage() const { return lastSynthImage_; }
    const std::shared_ptr<KXImage>& lastScaledImage() const { return lastScaledImage_; }
    // The GL fence (a GLsync) that follows the last frame's commands; null before the first frame.
    // Valid while the destinations draw that frame (the render queue waits for them meanwhile); a
    // destination waits on it in its own context before sampling the images.
    void* frameFence() const { return frameFence_; }
    FrameTimings lastFrameTimings() const;

    QSizeF dimensions() const;
    QSizeF outputDims() const;
    void setOutputDims(QSizeF size);
    double aspectRatio() const;
    double outputAspectRatio() const;

private:
    HZXRenderer(std::shared_ptr<QRVNDispatch> queue, std::weak_ptr<HZXRendererRemoteControl> remoteControl);
    void setDimensions(QSizeF size);
    void runOnRenderQueue(const QRVNTask& task);
    QImage readBack(const std::shared_ptr<KXImage>& image);

    std::atomic<std::weak_ptr<HZXRendererRack>> rack_;
    std::shared_ptr<HZXFilterOutput> outputFilter_;
    std::shared_ptr<HZXSignalReceiver> shouldShutdown_;
    std::shared_ptr<HZXSignalSender> hasShutdown_;
    std::atomic<bool> shutDown_{false};
    std::atomic<std::shared_ptr<KXContext>> kestrixContext_;
    std::shared_ptr<QRVNDispatch> queue_;
    std::atomic<std::weak_ptr<HZXRendererRemoteControl>> remoteControl_;
    std::shared_ptr<HZXTimerDisplayLink> timer_;
    std::shared_ptr<HZXRendererDestinations> destinations_;
    std::atomic<std::shared_ptr<HZXSingleFrameCapture>> capture_;
    std::shared_ptr<KXFilterConvertToSRGB> sRGBConverter_;
    std::shared_ptr<KXFilterConvertToSRGB> warmingReader_;  // reads a frame's end for warming draws
    std::unique_ptr<KXPerformanceMonitor> perfMonitor_;
    std::shared_ptr<KXImage> lastSynthImage_;
    std::shared_ptr<KXImage> lastScaledImage_;
    void* frameFence_ = nullptr;  // render queue only
    // The display link's first frame waits (render queue only) for the filters' own programs.
    bool holdsFirstFrame();
    bool firstFrameDrawn_ = false;
    bool firstFrameWarmed_ = false;
    std::atomic<int> firstFrameTicksHeld_{0};
    std::int64_t firstFrameDueNanos_ = 0;

    mutable std::mutex sizesMutex_;  // both pairs are read and written whole
    QSizeF dimensions_{640.0, 480.0};
    QSizeF outputDims_{640.0, 480.0};
    std::atomic<std::int64_t> outsideGLNanos_{0};
    std::atomic<std::int64_t> glSubmitNanos_{0};
    std::atomic<std::int64_t> updateNanos_{0};
};
