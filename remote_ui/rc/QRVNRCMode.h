#pragma once
// Whether the system is in remote-control mode. Entering and leaving tell every listener on every call,
// also when the flag already had that value. GUI thread.

#include "remote_ui/rc/QRVNRCModeListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

class QRVNRCMode {
public:
    void addModeListener(QRVNRCWeakRef<QRVNRCModeListener> listener) { modeListeners_.add(std::move(listener)); }
    bool isInRCMode() const { return isInRCMode_; }
    void enterRCMode() {
        isInRCMode_ = true;
        modeListeners_.notify([](QRVNRCModeListener& l) { l.rcModeEntered(); });
    }
    void leaveRCMode() {
        isInRCMode_ = false;
        modeListeners_.notify([](QRVNRCModeListener& l) { l.rcModeLeft(); });
    }

private:
    bool isInRCMode_ = false;
    QRVNRCWeakList<QRVNRCModeListener> modeListeners_;
};
