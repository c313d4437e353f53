#pragma once
// Hears the Delete key (Backspace, or the Delete key of a PC keyboard) pressed in the popup panel.

class QRVNRCPopupPanelKeyDelegate {
public:
    virtual ~QRVNRCPopupPanelKeyDelegate() = default;
    virtual void didPressDelete() = 0;
};
