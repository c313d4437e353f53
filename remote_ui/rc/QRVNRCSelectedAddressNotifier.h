#pragma once
// Fan-out of selected-address changes to a weak list of listeners. GUI thread.

#include "remote_ui/rc/QRVNRCSelectedAddressListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

class QRVNRCSelectedAddressNotifier {
public:
    void addListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener> listener) { listeners_.add(std::move(listener)); }
    void selectedAddressChanged() {
        listeners_.notify([](QRVNRCSelectedAddressListener& l) { l.selectedAddressChanged(); });
    }

private:
    QRVNRCWeakList<QRVNRCSelectedAddressListener> listeners_;
};
