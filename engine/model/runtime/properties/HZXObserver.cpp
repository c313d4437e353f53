#include "engine/model/runtime/properties/HZXObserver.h"

HZXObserver::HZXObserver(std::shared_ptr<WQObservable> object, QString keyPath, Callback callback)
    : keyPath_(std::move(keyPath)), observed_(std::move(object)),
      callback_(std::make_shared<Callback>(std::move(callback))) {
    if (!observed_) {
        return;
    }
    std::weak_ptr<Callback> weakCallback = callback_;
    observation_ = observed_->observe(keyPath_, [weakCallback] {
        if (auto callback = weakCallback.lock(); callback && *callback) {
            (*callback)();
        }
    });
}

HZXObserver::~HZXObserver() {
    // The observation ends before the observed object may go.
    observation_.reset();
}
