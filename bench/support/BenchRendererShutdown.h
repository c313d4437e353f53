#pragma once
// Takes a benchmark's renderer down as the application does: the shutdown handshake (on its next tick the
// renderer stops its timer and says so), every destination disconnected, then the rack (its patch taken apart on
// the render queue) and the renderer, whose GL objects and context go on the render queue, the thread the frames
// left the context on. The caller lets go of its own references to the context first: the last one dropped on
// another thread leaves the context and its GL objects to the driver (a GL context leaked per run).

#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/core/HZXSignalReceiver.h"
#include "engine/render/renderer/HZXRenderer.h"

#include <memory>

namespace bench_support {

inline void shutDownRenderer(std::shared_ptr<HZXRenderer>& renderer, std::shared_ptr<HZXRackController>& rack) {
    if (renderer) {
        auto shouldShutdown = std::make_shared<HZXSignalReceiver>();
        const std::unique_ptr<HZXSignalSender> ask = shouldShutdown->sender();
        HZXSignalReceiver hasShutdown;
        renderer->setShouldShutdown(shouldShutdown);
        renderer->setHasShutdown(std::shared_ptr<HZXSignalSender>(hasShutdown.sender().release()));
        renderer->start();  // a benchmark that draws its own frames stopped the timer; the answer comes on a tick
        ask->send();
        hasShutdown.waitWithTimeout(10);
        renderer->disconnectAllDestinations();
    }
    rack.reset();
    renderer.reset();
}

// The same for a renderer drawing a rack of the benchmark's own.
inline void shutDownRenderer(std::shared_ptr<HZXRenderer>& renderer) {
    std::shared_ptr<HZXRackController> noRack;
    shutDownRenderer(renderer, noRack);
}

}  // namespace bench_support
