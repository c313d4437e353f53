/*
 * Ties a callback to a key of an observable or to a model's value for as long as the observer
 * lives. The observer owns the callback, and the registered function holds it only weakly.
 */
#include "engine/model/runtime/properties/HZXObserver.h"

namespace {
// Calls the callback while the observer that owns it lives.
std::function<void()> guarded(const std::shared_ptr<HZXObserver::Callback>& callback) {
    std::weak_ptr<HZXObserver::Callback> weak = callback;
    return [weak] {
        // The lock keeps the callback alive until it returns, even if it destroys its observer.
        if (auto live = weak.lock(); live && *live) {
            (*live)();
        }
    };
}
}  // namespace

HZXObserver::HZXObserver(std::shared_ptr<WQObservable> object, QString keyPath, Callback callback)
    : keyPath_(std::move(keyPath)), observed_(object), callback_(std::make_shared<Callback>(std::move(callback))) {
    if (object) {
        observation_ = object->observe(keyPath_, guarded(callback_));
    }
}

HZXObserver::HZXObserver(std::shared_ptr<void> modelObject, Callback callback)
    : keyPath_(QStringLiteral("value")), observed_(std::move(modelObject)),
      callback_(std::make_shared<Callback>(std::move(callback))) {
    if (observed_) {
        // Reads the member, as the modelObject argument has already been moved from.
        modelObservation_ = HZXModelValueObservers::observe(observed_.get(), guarded(callback_));
    }
}

HZXObserver::~HZXObserver() {
    // The observations end before the observed object may go.
    observation_.reset();
    modelObservation_.reset();
}
