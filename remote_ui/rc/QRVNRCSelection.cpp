/*
 * Ties browsing to address selection: a change of collection updates the stored id, then the
 * selected address, then tells the browsing listeners.
 */
#include "remote_ui/rc/QRVNRCSelection.h"

#include "remote_ui/rc/QRVNRCSelectedAddressLocal.h"

QRVNRCSelection::QRVNRCSelection(std::shared_ptr<QRVNRCAddressSpace> addressSpace)
    : addressSpace_(std::move(addressSpace)), selectedAddress_(std::make_shared<QRVNRCSelectedAddressLocal>()) {}

// Neither the held address nor the registered listeners carry over, so install the state before
// adding listeners. Null keeps the present one.
void QRVNRCSelection::setSelectedAddressState(std::shared_ptr<QRVNRCSelectedAddressState> state) {
    if (state)
        selectedAddress_ = std::move(state);
}

void QRVNRCSelection::browseCollection(const QRVNRCCollectionIdRef& id) {
    if (id == browsingCollectionId_)
        return;   // the very object already browsed
    const QRVNRCCollectionIdRef old = browsingCollectionId_;
    // Set before the address changes, so selected-address listeners that query the browsed
    // collection already get the new one.
    browsingCollectionId_ = id;

    if (!id) {
        clearSelectedAddress();
    } else {
        const auto addresses = addressSpace_->queryAddressesForCollection(id);
        if (addresses && !addresses->empty())
            selectAddress(addresses->front().unwrap());
        else
            clearSelectedAddress();
    }
    browsingCollectionListeners_.notify(
        [&](QRNVRCBrowsingCollectionListener& l) { l.browsingCollectionChangedWithOld(old, id); });
}

void QRVNRCSelection::resetState() {
    browseCollection(nullptr);
    // Needed because browseCollection(nullptr) returns early when nothing is browsed, although an
    // address may still be selected.
    clearSelectedAddress();
}
