#pragma once
// The browse presenter: hears of a change of the browsed collection and of new collections. GUI thread.

#include "remote_ui/rc/QRVNRCAddressSpaceListener.h"

class QRVNRCMidiBrowseListener : public QRVNRCAddressSpaceListener {
public:
    virtual void browsingCollectionChanged() = 0;
};
