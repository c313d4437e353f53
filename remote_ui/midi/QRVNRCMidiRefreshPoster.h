#pragma once
// Coalesces "the data behind this view changed" into one refresh per turn of the event loop: the first
// request of a turn posts the refresh, later ones in the same turn only find it pending. The refresh runs
// on the receiver's thread and is dropped with the receiver. GUI thread.

#include <QObject>

#include <functional>

class QRVNRCMidiRefreshPoster {
public:
    QRVNRCMidiRefreshPoster(QObject* receiver, std::function<void()> refresh)
        : receiver_(receiver), refresh_(std::move(refresh)) {}

    void request();
    bool pending() const { return pending_; }

private:
    QObject* receiver_;
    std::function<void()> refresh_;
    bool pending_ = false;
};
