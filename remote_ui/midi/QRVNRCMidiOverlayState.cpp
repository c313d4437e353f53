/*
 * Joins the selection, the address space and the mappings for the overlays. The constructor only
 * builds the notifier; create() also registers it with both sources, so an instance made directly
 * refreshes nothing by itself. A collection's mappings are found by looking up its addresses one
 * by one.
 */
#include "remote_ui/midi/QRVNRCMidiOverlayState.h"

// The notifier is built from the member because the parameter has been moved from; this relies on
// addressSpace_ being declared before notifier_.
QRVNRCMidiOverlayState::QRVNRCMidiOverlayState(std::shared_ptr<QRVNRCSelectionState> selection,
                                               std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                                               std::shared_ptr<QRVNRCMidiMappingsState> mappings)
    : selectionState_(std::move(selection)),
      mappingsState_(std::move(mappings)),
      addressSpace_(std::move(addressSpace)),
      notifier_(std::make_shared<QRVNRCMidiOverlayNotifier>(addressSpace_)) {}

std::shared_ptr<QRVNRCMidiOverlayState> QRVNRCMidiOverlayState::create(std::shared_ptr<QRVNRCSelectionState> selection,
                                                                       std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                                                                       std::shared_ptr<QRVNRCMidiMappingsState> mappings) {
    auto state = std::make_shared<QRVNRCMidiOverlayState>(std::move(selection), std::move(addressSpace), std::move(mappings));
    // The sources get weak pointers, so registering does not keep the notifier alive.
    state->selectionState_->addBrowsingCollectionListener(std::weak_ptr<QRNVRCBrowsingCollectionListener>(state->notifier_));
    state->mappingsState_->addListener(std::weak_ptr<QRVNRCMidiMappingsListener>(state->notifier_));
    return state;
}

std::optional<std::vector<QRVNRCMidiMappingRef>> QRVNRCMidiOverlayState::queryMappingsForCollection(
    const QRVNRCCollectionIdRef& id) const {
    const auto addresses = addressSpace_->queryAddressesForCollection(id);
    if (!addresses || addresses->empty())
        return std::nullopt;
    std::vector<QRVNRCMidiMappingRef> mappings;
    // With three addresses of which the second is unmapped, the result holds two mappings; with
    // none mapped it is an empty vector, not nullopt.
    for (const auto& address : *addresses)
        if (auto mapping = mappingsState_->queryMappingForAddress(address.unwrap()))
            mappings.push_back(std::move(mapping));
    return mappings;
}
