#pragma once
// A timer on the event loop of the thread that starts it (the GUI thread for the snapshot pad's view),
// firing every 1 / frequency seconds; it keeps firing while the mouse is being tracked, since Qt's
// mouse tracking runs on the same event loop.
#include "engine/render/renderer/HZXTimer.h"

#include <memory>

class QTimer;

class HZXTimerCocoa : public HZXTimer {
public:
    HZXTimerCocoa();
    ~HZXTimerCocoa() override;

    // Does nothing while its timer exists.
    void start() override;
    void stop() override;
    void timerFiredInternal() { timerFired(); }
    bool hasTimer() const { return timer_ != nullptr; }

private:
    std::unique_ptr<QTimer> timer_;
};
