#pragma once
// Base of the frame timers: running state, a weak delegate, a frequency in firings per second (60 unless
// set) and the monotonic clock that stamps each firing. Subclasses drive timerFired from their own source
// (the display-link thread, a Qt timer).
#include "engine/render/renderer/HZXTimerDelegate.h"
#include "foundation/utils/QRVNClock.h"

#include <atomic>
#include <memory>
#include <mutex>

class HZXTimer {
public:
    HZXTimer() = default;
    virtual ~HZXTimer() = default;
    HZXTimer(const HZXTimer&) = delete;
    HZXTimer& operator=(const HZXTimer&) = delete;

    // A new timer of class T (the class operation `timer`).
    template <class T>
    static std::shared_ptr<T> timer() { return std::make_shared<T>(); }

    // Values above 0 are kept; others are refused with a logged line and the old value stays.
    virtual void setFrequency(double frequency);
    double frequency() const { return frequency_.load(); }
    // Sets running and starts the clock's interval, so the first interval is measured from here.
    virtual void start();
    virtual void stop();
    // One firing: measures the interval and tells the delegate (or logs that there is none).
    virtual void timerFired();

    bool isRunning() const { return running_.load(); }
    void setRunning(bool running) { running ? start() : stop(); }
    std::shared_ptr<HZXTimerDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<HZXTimerDelegate>& delegate);
    double currentTime() const;
    QRVNClock& clock() { return clock_; }

protected:
    void setRunningFlag(bool running) { running_.store(running); }

private:
    std::atomic<bool> running_{false};
    std::atomic<double> frequency_{60.0};
    mutable std::mutex delegateMutex_;
    std::weak_ptr<HZXTimerDelegate> delegate_;
    // Read and written only by the firing thread, and by start() while no firing runs.
    QRVNClock clock_;
};
