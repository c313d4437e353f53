#pragma once
// Hears what the user does to the popup itself: closing it with its close button (the engine bridge then
// leaves remote-control mode) and pressing Delete in it. GUI thread.

class QRVNRCUIController {
public:
    virtual ~QRVNRCUIController() = default;
    virtual void popupWasClosed() = 0;
    virtual void popupDidPressDelete() = 0;
};
