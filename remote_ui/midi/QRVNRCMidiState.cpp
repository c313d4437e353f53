/*
 * Wires the shared stores to the notifiers and implements the operations that need more than one
 * forwarded call. Mapping lookups start from an address, and the two deletions first turn the
 * selected address into a mapping and then delete by mapping id. The editing flag is changed here
 * alone, by the begin and finish calls and by a change of the browsed collection.
 */
#include "remote_ui/midi/QRVNRCMidiState.h"

std::shared_ptr<QRVNRCMidiState> QRVNRCMidiState::create(std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                                                         std::shared_ptr<QRVNRCSelectionState> selection,
                                                         std::shared_ptr<QRVNRCMidiMappingsState> mappings,
                                                         std::shared_ptr<QRVNRCMidiEndpointsState> endpoints) {
    // Registration needs a weak pointer to the finished object, which a constructor cannot supply.
    // An instance built without create() has null notifiers, which its methods dereference.
    auto state = std::make_shared<QRVNRCMidiState>(std::move(addressSpace), std::move(selection), std::move(mappings),
                                                   std::move(endpoints));
    // Only weak references are handed out, so the selection does not keep this state alive.
    state->selectionState_->addBrowsingCollectionListener(std::weak_ptr<QRNVRCBrowsingCollectionListener>(state));
    state->selectionState_->addSelectedAddressListener(std::weak_ptr<QRVNRCSelectedAddressListener>(state));

    state->browseNotifier_ = std::make_shared<QRVNRCMidiBrowseNotifier>();
    state->addressSpace_->addListener(std::weak_ptr<QRVNRCAddressSpaceListener>(state->browseNotifier_));

    state->targetNotifier_ = std::make_shared<QRVNRCMidiTargetNotifier>();
    state->mappings_->addListener(std::weak_ptr<QRVNRCMidiMappingsListener>(state->targetNotifier_));

    state->overlay_ = QRVNRCMidiOverlayState::create(state->selectionState_, state->addressSpace_, state->mappings_);
    return state;
}

void QRVNRCMidiState::beginEditing() {
    // Set before notifying, so a listener that queries the flag sees the new value;
    // finishEditing() does the same.
    isEditing_ = true;
    listeners_.notify([](QRVNRCMidiStateListener& l) { l.beganEditingMidiMapping(); });
}

void QRVNRCMidiState::finishEditing() {
    isEditing_ = false;
    listeners_.notify([](QRVNRCMidiStateListener& l) { l.stoppedEditingMidiMapping(); });
}

void QRVNRCMidiState::browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& oldId, const QRVNRCCollectionIdRef& newId) {
    // finishEditing() notifies unconditionally, so this test spares listeners a stop message on
    // every browse without an editor.
    if (isEditing_)
        finishEditing();
    browseNotifier_->browsingCollectionChangedWithOld(oldId, newId);
}

std::optional<QString> QRVNRCMidiState::queryMappingShortDescriptionForAddress(std::uint16_t address) const {
    const auto mapping = mappings_->queryMappingForAddress(address);
    // A mapping without an input has nothing to describe and counts as no description.
    if (!mapping || !mapping->input)
        return std::nullopt;
    return mapping->input->shortDescription();
}

std::size_t QRVNRCMidiState::queryMappingNumberOfDuplicatesForAddress(std::uint16_t address) const {
    const auto ids = mappings_->queryMappingDuplicatesForAddress(address);
    // This is the size of the list as the store returns it; nothing is subtracted for the
    // address's own mapping.
    return ids ? ids->size() : 0;
}

void QRVNRCMidiState::deleteMappingAtSelectedAddress() {
    const auto selected = selectionState_->querySelectedAddress();
    // An empty selection must be ruled out before unwrap().
    if (selected.isNone())
        return;
    if (const auto mapping = mappings_->queryMappingForAddress(selected.unwrap()))
        mappings_->deleteMapping(mapping->mappingId);
}

void QRVNRCMidiState::deleteDuplicatesForSelectedAddress() {
    const auto selected = selectionState_->querySelectedAddress();
    if (selected.isNone())
        return;
    const auto mapping = mappings_->queryMappingForAddress(selected.unwrap());
    if (!mapping)
        return;
    const auto ids = mappings_->queryMappingDuplicatesForAddress(selected.unwrap());
    if (!ids)
        return;
    // The list may hold the selected mapping itself, so its id is skipped: with 7 selected and ids
    // 7, 9 and 12, only 9 and 12 are deleted.
    for (std::uint64_t id : *ids)
        if (id != mapping->mappingId)
            mappings_->deleteMapping(id);
}
