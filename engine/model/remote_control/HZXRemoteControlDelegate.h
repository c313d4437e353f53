#pragma once
// What the remote control tells its owner (the synth window controller). Main thread.

class HZXRemoteControlDelegate {
public:
    virtual ~HZXRemoteControlDelegate() = default;
    // The popup was closed and remote-control mode left: the toolbar button follows.
    virtual void rcPopupClosed() = 0;
};
