#pragma once
// Fan-out of browse changes (the ids are not passed on) and of new collections to the browse listeners.
// GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseListener.h"
#include "remote_ui/rc/QRNVRCBrowsingCollectionListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

class QRVNRCMidiBrowseNotifier : public QRVNRCAddressSpaceListener, public QRNVRCBrowsingCollectionListener {
public:
    void addListener(QRVNRCWeakRef<QRVNRCMidiBrowseListener> listener) { listeners_.add(std::move(listener)); }
    void browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef&, const QRVNRCCollectionIdRef&) override {
        listeners_.notify([](QRVNRCMidiBrowseListener& l) { l.browsingCollectionChanged(); });
    }
    void collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) override {
        listeners_.notify([&](QRVNRCMidiBrowseListener& l) { l.collectionsAdded(ids); });
    }

private:
    QRVNRCWeakList<QRVNRCMidiBrowseListener> listeners_;
};
