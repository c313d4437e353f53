#pragma once
// Hears of newly registered collections, once per registration, with their ids in order. GUI thread.

#include "remote_ui/rc/QRVNRCCollectionId.h"

#include <vector>

class QRVNRCAddressSpaceListener {
public:
    virtual ~QRVNRCAddressSpaceListener() = default;
    virtual void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) = 0;
};
