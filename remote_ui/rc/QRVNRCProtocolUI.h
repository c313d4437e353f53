#pragma once
// One protocol's user interface inside the popup (in this system MIDI): hears the mode and the address
// space and handles the Delete key. GUI thread.

#include "remote_ui/rc/QRVNRCAddressSpaceListener.h"
#include "remote_ui/rc/QRVNRCModeListener.h"

class QRVNRCProtocolUI : public QRVNRCModeListener, public QRVNRCAddressSpaceListener {
public:
    virtual void popupDidPressDelete() = 0;
};
