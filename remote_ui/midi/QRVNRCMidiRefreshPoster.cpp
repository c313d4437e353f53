/*
 * Turns repeated requests into one queued call, guarded by a flag.
 */
#include "remote_ui/midi/QRVNRCMidiRefreshPoster.h"

#include <QMetaObject>

void QRVNRCMidiRefreshPoster::request() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        receiver_,
        [this] {
            // Cleared first, so a request made during the refresh posts another one.
            pending_ = false;
            refresh_();
        },
        Qt::QueuedConnection);
}
