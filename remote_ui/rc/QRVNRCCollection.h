#pragma once
// One registered collection (a control of the rack) with its targets in order. GUI thread.

#include "remote_ui/rc/QRVNRCStateCollectionRegInfo.h"
#include "remote_ui/rc/QRVNRCTarget.h"

#include <vector>

struct QRVNRCCollection {
    QRVNRCCollectionIdRef collectionId;
    QString displayName;
    QString path;
    std::vector<QRVNRCTarget> targets;
};

// A new collection with the record's id, display name and path, one target per target record in order.
QRVNRCCollection QRVNRCCollectionFromCollectionRegInfo(const QRVNRCStateCollectionRegInfo& info);
