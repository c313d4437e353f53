#pragma once
// Hears of every change of the browsed collection, with the previous and the new id (either may be none).
// GUI thread.

#include "remote_ui/rc/QRVNRCCollectionId.h"

class QRNVRCBrowsingCollectionListener {
public:
    virtual ~QRNVRCBrowsingCollectionListener() = default;
    virtual void browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& oldId, const QRVNRCCollectionIdRef& newId) = 0;
};
