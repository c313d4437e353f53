#pragma once
// The selection: the browsed collection and the selected address. GUI thread.

#include "remote_ui/rc/QRNVRCBrowsingCollectionListener.h"
#include "remote_ui/rc/QRVNRCSelectedAddressState.h"

class QRVNRCSelectionState : public QRVNRCSelectedAddressState {
public:
    virtual void addBrowsingCollectionListener(QRVNRCWeakRef<QRNVRCBrowsingCollectionListener> listener) = 0;
    virtual void browseCollection(const QRVNRCCollectionIdRef& id) = 0;
    virtual void resetState() = 0;
    virtual QRVNRCCollectionIdRef queryBrowsingCollectionId() const = 0;
};
