#pragma once
// Holds the selected address and tells its listeners when it changes. The local form keeps it here; the
// engine bridge's form also mirrors every change to the engine. GUI thread.

#include "remote_ui/rc/QRVNRCOptionalAddress.h"
#include "remote_ui/rc/QRVNRCSelectedAddressListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

class QRVNRCSelectedAddressState {
public:
    virtual ~QRVNRCSelectedAddressState() = default;
    virtual void addSelectedAddressListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener> listener) = 0;
    virtual void selectAddress(std::uint16_t address) = 0;
    virtual void clearSelectedAddress() = 0;
    virtual bool queryAddressIsSelected(std::uint16_t address) const = 0;
    virtual QRVNRCOptionalAddress querySelectedAddress() const = 0;
};
