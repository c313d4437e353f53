/*
 * Passes each call on to the connected destinations, one after another on a serial queue, while
 * the caller waits. connect and disconnect build a changed copy of the list and store it whole;
 * the loops load the list once and walk that snapshot. Changes and frames share the queue, so a
 * change submitted from another thread takes effect between two frames.
 */
#include "engine/render/renderer/HZXRendererDestinations.h"

#include <QOpenGLContext>

#include <algorithm>

HZXRendererDestinations::HZXRendererDestinations(HZXRenderer* renderer)
    : destinations_(std::make_shared<const List>()),
      queue_(QRVNDispatch::dispatchWithSerialQueue("HZXRendererDestinations Queue")),
      renderer_(renderer) {}

HZXRendererDestinations::~HZXRendererDestinations() {
    // A thread that ends with a context current loses Qt's record of it: Qt's clean-up at the thread's end
    // makes the context not current through a second record, which it then drops.
    auto letGo = [] {
        if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
    };
    // A destructor already on the queue cleans up directly instead of submitting to the queue it
    // occupies; elsewhere the task must go there, because currentContext reports the calling
    // thread's context.
    if (queue_->queue()->isCurrent()) {
        letGo();
    } else {
        queue_->dispatchSyncToQueue(letGo);
    }
}

std::size_t HZXRendererDestinations::count() const {
    return destinations_.load()->size();
}

void HZXRendererDestinations::connect(const std::shared_ptr<HZXRendererDestination>& destination) {
    queue_->dispatchSyncToQueue([&] {
        if (!destination) {
            return;
        }
        auto current = destinations_.load();
        if (std::find(current->begin(), current->end(), destination) != current->end()) {
            return;
        }
        auto next = std::make_shared<List>(*current);
        next->push_back(destination);
        // Stored before connectRenderer is sent, so the destination is already listed when it
        // hears of the renderer.
        destinations_.store(std::move(next));
        destination->connectRenderer(renderer());
    });
}

void HZXRendererDestinations::disconnect(const std::shared_ptr<HZXRendererDestination>& destination) {
    queue_->dispatchSyncToQueue([&] { disconnectNonThreadSafe(destination); });
}

void HZXRendererDestinations::disconnectNonThreadSafe(const std::shared_ptr<HZXRendererDestination>& destination) {
    if (!destination) {
        return;
    }
    auto current = destinations_.load();
    auto found = std::find(current->begin(), current->end(), destination);
    if (found == current->end()) {
        return;
    }
    auto next = std::make_shared<List>();
    // The match found above means the size is at least 1, so the subtraction can't wrap: removing
    // B from A, B, C reserves 2 and keeps A, C in order.
    next->reserve(current->size() - 1);
    for (const auto& entry : *current) {
        if (entry != destination) {
            next->push_back(entry);
        }
    }
    destinations_.store(std::move(next));
    destination->disconnectRenderer(renderer());
}

void HZXRendererDestinations::disconnectAll() {
    queue_->dispatchSyncToQueue([&] {
        // Each removal stores a new list while this snapshot keeps the old one alive for the loop:
        // with A and B, the stored list becomes B, then empty.
        auto snapshot = destinations_.load();
        for (const auto& destination : *snapshot) {
            disconnectNonThreadSafe(destination);
        }
    });
}

void HZXRendererDestinations::update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) {
    // Two pointers of capture: std::function keeps them inline, so a frame allocates nothing here.
    struct Images {
        const std::shared_ptr<KXImage>& synth;
        const std::shared_ptr<KXImage>& scaled;
    } images{synth, scaled};
    // The references inside stay valid because the synchronous dispatch returns after the loop is
    // done; an asynchronous one could leave them dangling.
    const Images* frame = &images;
    queue_->dispatchSyncToQueue([this, frame] {
        auto snapshot = destinations_.load();
        for (const auto& destination : *snapshot) {
            destination->update(frame->synth, frame->scaled);
        }
    });
}

void HZXRendererDestinations::rendererReshaped() {
    queue_->dispatchSyncToQueue([&] {
        auto snapshot = destinations_.load();
        for (const auto& destination : *snapshot) {
            destination->rendererReshaped();
        }
    });
}

bool HZXRendererDestinations::shouldConfirmQuit() {
    bool confirm = false;
    queue_->dispatchSyncToQueue([&] {
        auto snapshot = destinations_.load();
        for (const auto& destination : *snapshot) {
            if (destination->shouldConfirmQuit()) {
                // The first yes settles it and later destinations aren't asked; an empty list
                // leaves the answer false.
                confirm = true;
                return;
            }
        }
    });
    return confirm;
}
