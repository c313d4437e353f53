#pragma once
// The selected address held here; its listeners hear each real change (selecting the held address again,
// or clearing nothing, is silent). GUI thread.

#include "remote_ui/rc/QRVNRCSelectedAddressNotifier.h"
#include "remote_ui/rc/QRVNRCSelectedAddressState.h"

class QRVNRCSelectedAddressLocal : public QRVNRCSelectedAddressState {
public:
    void addSelectedAddressListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener> listener) override {
        notifier_.addListener(std::move(listener));
    }
    void selectAddress(std::uint16_t address) override;
    void clearSelectedAddress() override;
    bool queryAddressIsSelected(std::uint16_t address) const override { return inner_.isSomeAndEqualToAddress(address); }
    QRVNRCOptionalAddress querySelectedAddress() const override { return inner_; }

private:
    QRVNRCOptionalAddress inner_ = QRVNRCOptionalAddress::none();
    QRVNRCSelectedAddressNotifier notifier_;
};
