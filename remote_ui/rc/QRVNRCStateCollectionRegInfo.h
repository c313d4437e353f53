#pragma once
// The registration record of one collection: its id, display name, path and its targets in order. Plain
// value; GUI thread.

#include "remote_ui/rc/QRVNRCCollectionId.h"
#include "remote_ui/rc/QRVNRCStateTargetRegInfo.h"

#include <vector>

struct QRVNRCStateCollectionRegInfo {
    QRVNRCCollectionIdRef collectionId;
    QString displayName;
    QString path;
    std::vector<QRVNRCStateTargetRegInfo> targets;
};
