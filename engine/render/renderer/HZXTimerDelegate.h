#pragma once
// Told at every firing of a timer, on the timer's thread: the firing time on the monotonic clock and the
// time since the previous firing, both in seconds.
class HZXTimerDelegate {
public:
    virtual ~HZXTimerDelegate() = default;
    virtual void timerFiredAt(double time, double timeSinceLastFiring) = 0;
};
