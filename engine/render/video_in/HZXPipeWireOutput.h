// The frame as other programs on this machine see it: a renderer destination that runs one PipeWire
// video source ("Main Output" in the shell) while it is connected to a renderer, and publishes the
// output-size image of every frame while a consumer is linked and streaming. Without a consumer no
// GPU work is done.
//
// One frame's path: update (destinations queue, the render queue waits) only hands the scaled image
// on and queues the readback on the render queue, where the image's context is current; the
// readback is pipelined through KXPixelReader (a frame is taken when its copy is done, normally a
// frame later, never waited for); the finished frame stays mapped and is copied into PipeWire's
// shared buffers on the source's own thread, so the render queue copies no pixels.
//
// Threads: connect, disconnect, reshape and shouldConfirmQuit on the destinations queue (connect and
// disconnect synchronously from the main thread); readback on the render queue; the copy into the
// stream on PipeWire's thread.
#pragma once

#include "engine/render/renderer/HZXRendererDestination.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class KXContext;
class KXPixelReader;
class PWVideoSource;
class QRVNDispatch;
struct PWVideoLayout;

class HZXPipeWireOutput : public HZXRendererDestination, public std::enable_shared_from_this<HZXPipeWireOutput> {
public:
    // "Output" unless a name is given.
    static std::shared_ptr<HZXPipeWireOutput> create(std::string name = "Output");
    ~HZXPipeWireOutput() override;
    HZXPipeWireOutput(const HZXPipeWireOutput&) = delete;
    HZXPipeWireOutput& operator=(const HZXPipeWireOutput&) = delete;

    std::string name() const;
    void setName(std::string name);

    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    // A new output size renegotiates with consumers: the source is made anew at that size. The
    // frames tell of every size change (the output size may change without a reshape): the first
    // frame of another size makes the source anew at its size, and the frames after it are sent.
    void rendererReshaped() override;
    void connectRenderer(HZXRenderer* renderer) override;
    void disconnectRenderer(HZXRenderer* renderer) override;
    // True while a consumer is linked and streaming.
    bool shouldConfirmQuit() override;

    // For tests and the benchmark: the source's PipeWire node id (0 while none), frames sent, and
    // readbacks started (each one is GPU work).
    bool hasServer() const;
    uint32_t nodeId() const;
    // The size the source offers (0 x 0 while none).
    std::pair<int, int> offeredSize() const;
    uint64_t framesSent() const;
    uint64_t readbacksStarted() const { return readbacksStarted_.load(); }
    // Time the render queue spent on this output (readback and hand-over), in nanoseconds.
    uint64_t renderQueueNanos() const { return renderQueueNanos_.load(); }

private:
    explicit HZXPipeWireOutput(std::string name);
    void startServer(int width, int height);
    void stopServer();
    // The source withdrawn and published anew at this size; the read-back frames stay.
    void remakeServer(int width, int height);
    void readBackOnRenderQueue();

    // The hand-over of one read-back frame to PipeWire's thread without a copy on the render queue:
    // the render queue holds the frame mapped (KXPixelReader::holdFinished), stores its pixels and
    // size and sets kHanded; the stream's thread takes it (kCopying), copies it upright into the
    // shared buffer and sets kDone; the render queue then releases the mapping and sets kIdle. The
    // pixels are never released while the stream's thread may read them.
    struct Handover {
        enum Phase : int { kIdle, kHanded, kCopying, kDone };
        std::atomic<int> phase{kIdle};
        const uint8_t* pixels = nullptr;  // bottom row first, width * 4 bytes a row
        int width = 0, height = 0;
    };

    mutable std::mutex mutex_;  // name_, source_
    std::string name_;
    std::shared_ptr<PWVideoSource> source_;
    std::atomic<HZXRenderer*> renderer_{nullptr};
    int framesPerSecond_ = 60;  // the renderer's frame rate, announced to consumers
    std::weak_ptr<KXContext> context_;
    std::weak_ptr<QRVNDispatch> renderQueue_;

    std::mutex pendingMutex_;
    std::shared_ptr<KXImage> pending_;  // handed on by update, taken by the readback
    std::shared_ptr<KXPixelReader> reader_;  // made, used and released on the render queue
    std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
    std::atomic<bool> readbackQueued_{false};
    std::atomic<uint64_t> readbacksStarted_{0};
    std::atomic<uint64_t> renderQueueNanos_{0};
};
