#pragma once
// The popup panel's window delegate: may keep the panel from closing, and hears it close.

class QRVNRCPopupWindowDelegate {
public:
    virtual ~QRVNRCPopupWindowDelegate() = default;
    // False keeps the panel open; true unless a delegate says otherwise.
    virtual bool windowShouldClose() { return true; }
    virtual void windowWillClose() = 0;
};
