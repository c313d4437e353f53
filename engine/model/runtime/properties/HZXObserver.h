#pragma once
// Observes one key of one object and calls a callback, without arguments, after every change of it, on the
// thread that made the change. Holds the observed object strongly; the observation ends exactly when the
// observer goes. A default-made observer observes nothing. The choice and string parameters use it on
// their model's "value" (announced by the runtime's model writes); any WQObservable key can be observed
// too (the camera input).

#include "engine/model/runtime/properties/HZXModelValueObservers.h"
#include "foundation/bindings/WQObservable.h"
#include "foundation/bindings/WQObservation.h"

#include <QString>

#include <functional>
#include <memory>

class HZXObserver {
public:
    using Callback = std::function<void()>;

    HZXObserver() = default;
    // A key of an observable object.
    HZXObserver(std::shared_ptr<WQObservable> object, QString keyPath, Callback callback);
    // The "value" of a parameter model.
    HZXObserver(std::shared_ptr<void> modelObject, Callback callback);
    ~HZXObserver();
    HZXObserver(const HZXObserver&) = delete;
    HZXObserver& operator=(const HZXObserver&) = delete;

    const QString& keyPath() const { return keyPath_; }
    const std::shared_ptr<void>& observed() const { return observed_; }
    bool isObserving() const { return observation_.isActive() || modelObservation_.isActive(); }

private:
    QString keyPath_;
    std::shared_ptr<void> observed_;
    std::shared_ptr<Callback> callback_;
    WQObservation observation_;
    HZXModelValueObservation modelObservation_;
};
