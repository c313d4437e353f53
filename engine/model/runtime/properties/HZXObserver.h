#pragma once
// Observes one key of one object and calls a callback, without arguments, after every change of it, on the
// thread that made the change. Holds the observed object strongly; the observation ends exactly when the
// observer goes. A default-made observer observes nothing. Used by the choice and string parameters to
// hear about changes of their model's "value", and by the camera input.

#include "foundation/bindings/WQObservable.h"
#include "foundation/bindings/WQObservation.h"

#include <QString>

#include <functional>
#include <memory>

class HZXObserver {
public:
    using Callback = std::function<void()>;

    HZXObserver() = default;
    HZXObserver(std::shared_ptr<WQObservable> object, QString keyPath, Callback callback);
    ~HZXObserver();
    HZXObserver(const HZXObserver&) = delete;
    HZXObserver& operator=(const HZXObserver&) = delete;

    const QString& keyPath() const { return keyPath_; }
    const std::shared_ptr<WQObservable>& observed() const { return observed_; }
    bool isObserving() const { return observation_.isActive(); }

private:
    QString keyPath_;
    std::shared_ptr<WQObservable> observed_;
    std::shared_ptr<Callback> callback_;
    WQObservation observation_;
};
