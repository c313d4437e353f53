#pragma once
// What the user-interface glue tells the remote control. Main thread.

class HZXRemoteControlUIDelegate {
public:
    virtual ~HZXRemoteControlUIDelegate() = default;
    virtual void rcPopupClosed() = 0;
};
