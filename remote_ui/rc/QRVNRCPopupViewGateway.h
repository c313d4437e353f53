#pragma once
// How the state objects drive the "Remote Control" popup. GUI thread.

class QRVNRCPopupViewGateway {
public:
    virtual ~QRVNRCPopupViewGateway() = default;
    // Creates and places the panel on the first call; brings it to the front on every call.
    virtual void popupShow() = 0;
    // Orders the panel out; reports nothing.
    virtual void popupHide() = 0;
    virtual void popupBringToFront() = 0;
    virtual void popupRefreshTitle() = 0;
};
