#pragma once
// The selection: which collection the user browses and which address is selected. Browsing a collection
// selects its first addressed target (or clears the selection); selected-address listeners hear that before
// the browsing listeners hear of the browse. Browsing compares id objects, not UUIDs: the very object
// browsed already changes nothing, a copy counts as a change. GUI thread.

#include "remote_ui/rc/QRVNRCAddressSpace.h"
#include "remote_ui/rc/QRVNRCSelectionState.h"

#include <memory>

class QRVNRCSelection : public QRVNRCSelectionState {
public:
    explicit QRVNRCSelection(std::shared_ptr<QRVNRCAddressSpace> addressSpace);

    // Replaces the state that holds the selected address (the engine bridge installs one that mirrors
    // every change to the engine).
    void setSelectedAddressState(std::shared_ptr<QRVNRCSelectedAddressState> state);
    const std::shared_ptr<QRVNRCSelectedAddressState>& selectedAddressState() const { return selectedAddress_; }

    void addBrowsingCollectionListener(QRVNRCWeakRef<QRNVRCBrowsingCollectionListener> listener) override {
        browsingCollectionListeners_.add(std::move(listener));
    }
    void browseCollection(const QRVNRCCollectionIdRef& id) override;
    // Browses none, then clears the selected address.
    void resetState() override;
    QRVNRCCollectionIdRef queryBrowsingCollectionId() const override { return browsingCollectionId_; }

    void addSelectedAddressListener(QRVNRCWeakRef<QRVNRCSelectedAddressListener> listener) override {
        selectedAddress_->addSelectedAddressListener(std::move(listener));
    }
    void selectAddress(std::uint16_t address) override { selectedAddress_->selectAddress(address); }
    void clearSelectedAddress() override { selectedAddress_->clearSelectedAddress(); }
    bool queryAddressIsSelected(std::uint16_t address) const override { return selectedAddress_->queryAddressIsSelected(address); }
    QRVNRCOptionalAddress querySelectedAddress() const override { return selectedAddress_->querySelectedAddress(); }

private:
    std::shared_ptr<QRVNRCAddressSpace> addressSpace_;
    std::shared_ptr<QRVNRCSelectedAddressState> selectedAddress_;
    QRVNRCCollectionIdRef browsingCollectionId_;
    QRVNRCWeakList<QRNVRCBrowsingCollectionListener> browsingCollectionListeners_;
};
