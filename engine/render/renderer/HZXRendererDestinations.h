#pragma once
// The connected destinations, in the order of connection, held in an immutable list that each change
// replaces whole (a frame's loop keeps the list it started with). Every operation but count runs
// synchronously on the serial queue "HZXRendererDestinations Queue".
#include "engine/render/renderer/HZXRendererDestination.h"
#include "foundation/utils/QRVNDispatch.h"

#include <atomic>
#include <memory>
#include <vector>

class HZXRendererDestinations {
public:
    using List = std::vector<std::shared_ptr<HZXRendererDestination>>;

    explicit HZXRendererDestinations(HZXRenderer* renderer = nullptr);
    // The views leave their contexts current on the queue's thread between frames; the last task lets go
    // of the one still current, so that the thread does not end with it.
    ~HZXRendererDestinations();
    HZXRendererDestinations(const HZXRendererDestinations&) = delete;
    HZXRendererDestinations& operator=(const HZXRendererDestinations&) = delete;

    std::size_t count() const;
    // Ignores none and a destination already in the set; else appends it and sends connectRenderer.
    void connect(const std::shared_ptr<HZXRendererDestination>& destination);
    void disconnect(const std::shared_ptr<HZXRendererDestination>& destination);
    void disconnectAll();
    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled);
    void rendererReshaped();
    bool shouldConfirmQuit();
    // The removal itself; only on the destinations queue.
    void disconnectNonThreadSafe(const std::shared_ptr<HZXRendererDestination>& destination);

    std::shared_ptr<const List> destinations() const { return destinations_.load(); }
    const std::shared_ptr<QRVNDispatch>& queue() const { return queue_; }
    HZXRenderer* renderer() const { return renderer_.load(); }
    void setRenderer(HZXRenderer* renderer) { renderer_.store(renderer); }

private:
    std::atomic<std::shared_ptr<const List>> destinations_;
    std::shared_ptr<QRVNDispatch> queue_;
    std::atomic<HZXRenderer*> renderer_;
};
