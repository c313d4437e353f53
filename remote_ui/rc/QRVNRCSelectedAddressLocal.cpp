/*
 * Stores the new value before notifying, because listeners are told only that something changed
 * and query the address themselves.
 */
#include "remote_ui/rc/QRVNRCSelectedAddressLocal.h"

void QRVNRCSelectedAddressLocal::selectAddress(std::uint16_t address) {
    if (inner_.isSomeAndEqualToAddress(address))
        return;
    inner_ = QRVNRCOptionalAddress::withAddress(address);
    notifier_.selectedAddressChanged();
}

void QRVNRCSelectedAddressLocal::clearSelectedAddress() {
    if (inner_.isNone())
        return;
    inner_ = QRVNRCOptionalAddress::none();
    notifier_.selectedAddressChanged();
}
