#pragma once
// Lets a message through to its target only when more than 1 / frequency seconds have passed since the last
// message that got through; the others are dropped, never queued. The target is held weakly: a message to a
// target that is gone is dropped. The snapshot pad's XY view sends its updates through one set to 80.
// Not locked: used from one thread (the main thread).
//
//   throttle->send<PadView>([&](PadView& view) { view.showPosition(x, y); });

#include "foundation/utils/QRVNClock.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

class QRVNThrottle {
public:
    // A throttle without a target, frequency 0 (no limit), previousTime 0 and a clock of its own.
    QRVNThrottle();
    template <class Target>
    explicit QRVNThrottle(const std::shared_ptr<Target>& target) : QRVNThrottle()
    {
        setTarget(target);
    }
    explicit QRVNThrottle(QObject* target);

    template <class Target>
    static std::shared_ptr<QRVNThrottle> throttleWithTarget(const std::shared_ptr<Target>& target)
    {
        return std::make_shared<QRVNThrottle>(target);
    }
    static std::shared_ptr<QRVNThrottle> throttleWithTarget(QObject* target);

    // Exactly 0 removes the limit; above 0 sets the interval to 1 / frequency. A negative or not-a-number
    // value changes nothing and logs "QRVNThrottle: Frequency cannot be set to less than zero.".
    void setFrequency(double frequency);
    double frequency() const { return frequency_; } // per second; 0 means no limit

    // The minimum spacing in seconds; setting it leaves frequency as it is.
    double interval() const { return interval_; }
    void setInterval(double interval) { interval_ = interval; }
    // When the last message got through, on the clock's scale; 0 at creation.
    double previousTime() const { return previousTime_; }
    void setPreviousTime(double previousTime) { previousTime_ = previousTime; }
    const std::shared_ptr<QRVNClock>& clock() const { return clock_; }
    void setClock(std::shared_ptr<QRVNClock> clock) { clock_ = std::move(clock); }

    // The target is held weakly, either a shared object or a QObject (guarded by QPointer).
    template <class Target>
    void setTarget(const std::shared_ptr<Target>& target)
    {
        sharedTarget_ = target;
        sharedTargetType_ = typeid(Target);
        objectTarget_.clear();
    }
    void setTarget(QObject* target);
    void clearTarget();
    // Whether a target is set and still alive.
    bool hasTarget() const;

    // Delivers the message (called with the target) when the target is alive and the timing lets it
    // through; otherwise drops it. Answers whether it was delivered. Target names the target's own type
    // (for a QObject target, any class it derives from).
    template <class Target, class Message>
    bool send(Message&& message)
    {
        if (std::shared_ptr<void> shared = sharedTarget_.lock()) {
            if (sharedTargetType_ != std::type_index(typeid(Target)))
                failOnTargetType(typeid(Target).name());
            if (!admitMessage())
                return false;
            std::invoke(std::forward<Message>(message), *static_cast<Target*>(shared.get()));
            return true;
        }
        if (QObject* object = objectTarget_.data()) {
            auto* target = dynamic_cast<Target*>(object);
            if (!target)
                failOnTargetType(typeid(Target).name());
            if (!admitMessage())
                return false;
            std::invoke(std::forward<Message>(message), *target);
            return true;
        }
        return false;
    }

    // The timing rule alone: when |now - previousTime| is strictly more than the interval, previousTime
    // becomes now and the answer is true; otherwise false and nothing changes.
    bool admitMessage();

private:
    [[noreturn]] void failOnTargetType(const char* requested) const;

    std::weak_ptr<void> sharedTarget_;
    std::type_index sharedTargetType_ = typeid(void);
    QPointer<QObject> objectTarget_;
    double frequency_ = 0.0;
    double interval_ = 0.0;
    std::shared_ptr<QRVNClock> clock_;
    double previousTime_ = 0.0;
};
