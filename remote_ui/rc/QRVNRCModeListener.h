#pragma once
// Hears every entry into and every exit from remote-control mode, also repeated ones. GUI thread.

class QRVNRCModeListener {
public:
    virtual ~QRVNRCModeListener() = default;
    virtual void rcModeEntered() = 0;
    virtual void rcModeLeft() = 0;
};
