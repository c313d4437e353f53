#pragma once
// Hears that the selected address changed (it asks the selection for the new one). GUI thread.

class QRVNRCSelectedAddressListener {
public:
    virtual ~QRVNRCSelectedAddressListener() = default;
    virtual void selectedAddressChanged() = 0;
};
