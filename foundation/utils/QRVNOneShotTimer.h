#pragma once
// A one-shot timer whose deadline is read on a QRVNClock: it fires once the clock has reached the time it
// was started at plus its delay. A Qt timer wakes it when the deadline should have come; it then looks at
// the clock and fires, or sleeps again for what is left. Tests give it a clock over a tick source of their
// own, move the ticks on and call fireIfDue(), so nothing waits for real time. Used for the scroller fade.
// Lives on the thread that created it (the GUI thread for views); not locked.

#include "foundation/utils/QRVNClock.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QRVNOneShotTimer {
public:
    // A timer on a host clock of its own; not running.
    QRVNOneShotTimer();
    // A timer reading the given clock (none: a host clock of its own).
    explicit QRVNOneShotTimer(std::shared_ptr<QRVNClock> clock);
    ~QRVNOneShotTimer();
    QRVNOneShotTimer(const QRVNOneShotTimer&) = delete;
    QRVNOneShotTimer& operator=(const QRVNOneShotTimer&) = delete;

    // Arms the timer: `fire` runs once, on this thread, when the clock reads the current time plus
    // seconds (a delay below 0 counts as 0). Starting a running timer replaces its deadline and action.
    void start(double seconds, std::function<void()> fire);
    // Disarms it; the action is dropped without running.
    void stop();
    bool isActive() const { return active_; }
    // The clock time the timer fires at; meaningful only while active.
    double deadline() const { return deadline_; }

    // Fires now when the timer is active and its clock has reached the deadline; answers whether it fired.
    bool fireIfDue();

    const std::shared_ptr<QRVNClock>& clock() const { return clock_; }
    // A running timer keeps its deadline, now read on the new clock. None: a host clock of its own.
    void setClock(std::shared_ptr<QRVNClock> clock);

private:
    void wakeAfter(double seconds);

    std::shared_ptr<QRVNClock> clock_;
    QTimer wake_;
    std::function<void()> fire_;
    double deadline_ = 0.0;
    bool active_ = false;
};
