#pragma once
// The selected address of the remote-control interface, mirrored to the engine: every select and clear is
// sent on, also when the held address does not change (the engine then knows which target learns). The
// listeners hear only real changes. GUI thread.

#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "remote_ui/rc/QRVNRCSelectedAddressLocal.h"

class HZXRCSelectedAddress : public QRVNRCSelectedAddressState {
public:
    // The configuration sender outlives this object (the facade owns both, the sender longer).
    explicit HZXRCSelectedAddress(HZXRCConfigSenderWrapper& configDelegate) : configDelegate_(configDelegate) {}

    void addSelectedAddressListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener> listener) override {
        inner_.addSelectedAddressListener(std::move(listener));
    }
    void selectAddress(std::uint16_t address) override;
    void clearSelectedAddress() override;
    bool queryAddressIsSelected(std::uint16_t address) const override { return inner_.queryAddressIsSelected(address); }
    QRVNRCOptionalAddress querySelectedAddress() const override { return inner_.querySelectedAddress(); }

private:
    QRVNRCSelectedAddressLocal inner_;
    HZXRCConfigSenderWrapper& configDelegate_;
};
