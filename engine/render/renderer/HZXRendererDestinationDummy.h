/*
 * Turns the destination callbacks into two atomic flags, so that a thread outside the
 * destinations' queue can poll whether it is connected and has been given a frame.
 */
#pragma once
// A destination that only records that it was connected and updated.
#include "engine/render/renderer/HZXRendererDestination.h"

#include <atomic>

class HZXRendererDestinationDummy : public HZXRendererDestination {
public:
    void update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>&) override { updated_ = true; }
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer*) override { connected_ = true; }
    void disconnectRenderer(HZXRenderer*) override { connected_ = false; }
    bool shouldConfirmQuit() override { return false; }

    bool isConnected() const { return connected_.load(); }
    bool hasUpdated() const { return updated_.load(); }

private:
    std::atomic<bool> connected_{false};
    // Stays true after a disconnect, since nothing resets it.
    std::atomic<bool> updated_{false};
};
