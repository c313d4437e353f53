#pragma once
// The facade the MIDI presenters and the engine bridge use: the address space and the selection joined
// with the mapping and endpoint stores, the editing flag, the notifiers and the overlay state. Made with
// create(), which registers, in this order: with the selection as browsing then selected-address
// listener; the browse notifier with the address space; the target notifier with the mappings; then the
// overlay state's notifier with the selection and the mappings. So a browse reaches this state before the
// overlays, and a mapping change reaches the rows before the overlays. GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseNotifier.h"
#include "remote_ui/midi/QRVNRCMidiBrowseState.h"
#include "remote_ui/midi/QRVNRCMidiMappingsState.h"
#include "remote_ui/midi/QRVNRCMidiOverlayState.h"
#include "remote_ui/midi/QRVNRCMidiStateListener.h"
#include "remote_ui/midi/QRVNRCMidiTargetNotifier.h"
#include "remote_ui/rc/QRVNRCAddressSpace.h"
#include "remote_ui/rc/QRVNRCSelectionState.h"

#include <memory>

class QRVNRCMidiState : public QRVNRCMidiBrowseState,
                        public QRVNRCSelectedAddressListener,
                        public QRNVRCBrowsingCollectionListener,
                        public std::enable_shared_from_this<QRVNRCMidiState> {
public:
    static std::shared_ptr<QRVNRCMidiState> create(std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                                                   std::shared_ptr<QRVNRCSelectionState> selection,
                                                   std::shared_ptr<QRVNRCMidiMappingsState> mappings,
                                                   std::shared_ptr<QRVNRCMidiEndpointsState> endpoints);

    void addMidiStateListener(QRVNRCWeakRef<QRVNRCMidiStateListener> listener) { listeners_.add(std::move(listener)); }
    bool queryIsEditingMapping() const { return isEditing_; }
    void beginEditing() override;
    // Clears the flag and notifies, also when no editor was open.
    void finishEditing() override;

    void selectedAddressChanged() override { targetNotifier_->selectedAddressChanged(); }
    // Closes an open editor first, then tells the browse listeners.
    void browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& oldId, const QRVNRCCollectionIdRef& newId) override;

    void addBrowseListener(QRVNRCWeakRef<QRVNRCMidiBrowseListener> listener) override { browseNotifier_->addListener(std::move(listener)); }
    void addTargetListener(QRVNRCWeakRef<QRVNRCMidiTargetListener> listener) override { targetNotifier_->addListener(std::move(listener)); }
    void selectAddress(std::uint16_t address) override { selectionState_->selectAddress(address); }
    bool queryAddressIsSelected(std::uint16_t address) const override { return selectionState_->queryAddressIsSelected(address); }
    QRVNRCCollectionIdRef queryBrowsingCollectionId() const override { return selectionState_->queryBrowsingCollectionId(); }
    std::optional<std::vector<QRVNRCAddressObject>> queryAddressesForCollection(const QRVNRCCollectionIdRef& id) const override {
        return addressSpace_->queryAddressesForCollection(id);
    }
    std::optional<QString> queryDisplayNameForAddress(std::uint16_t address) const override {
        return addressSpace_->queryDisplayNameForAddress(address);
    }
    std::uint8_t queryCapabilitiesForAddress(std::uint16_t address) const override {
        return addressSpace_->queryCapabilitiesForAddress(address);
    }
    QRVNRCMidiMappingRef queryMappingForAddress(std::uint16_t address) const override {
        return mappings_->queryMappingForAddress(address);
    }
    bool queryAddressIsMapped(std::uint16_t address) const override { return mappings_->queryMappingForAddress(address) != nullptr; }
    std::optional<QString> queryMappingShortDescriptionForAddress(std::uint16_t address) const override;
    bool queryMappingIsDuplicateForAddress(std::uint16_t address) const override {
        return mappings_->queryMappingIsDuplicateForAddress(address);
    }
    std::size_t queryMappingNumberOfDuplicatesForAddress(std::uint16_t address) const override;
    void deleteMappingAtSelectedAddress() override;
    // Deletes the other addresses' mappings with the selected mapping's input; the selected one stays.
    void deleteDuplicatesForSelectedAddress() override;

    void addEndpointsListener(QRVNRCWeakRef<QRVNRCMidiEndpointsListener> listener) override {
        endpoints_->addEndpointsListener(std::move(listener));
    }
    void addEndpoint(const QRVNRCMidiEndpointInfo& info) override { endpoints_->addEndpoint(info); }
    void removeEndpoint(std::int32_t endpointId) override { endpoints_->removeEndpoint(endpointId); }
    void allowEndpoint(std::int32_t endpointId) override { endpoints_->allowEndpoint(endpointId); }
    void denyEndpoint(std::int32_t endpointId) override { endpoints_->denyEndpoint(endpointId); }
    std::vector<QRVNRCMidiEndpoint> queryMidiEndpoints() const override { return endpoints_->queryMidiEndpoints(); }

    const std::shared_ptr<QRVNRCMidiOverlayState>& overlay() const { return overlay_; }
    const std::shared_ptr<QRVNRCMidiMappingsState>& mappings() const { return mappings_; }
    const std::shared_ptr<QRVNRCMidiEndpointsState>& endpoints() const { return endpoints_; }
    const std::shared_ptr<QRVNRCAddressSpace>& addressSpace() const { return addressSpace_; }
    const std::shared_ptr<QRVNRCSelectionState>& selectionState() const { return selectionState_; }
    const std::shared_ptr<QRVNRCMidiBrowseNotifier>& browseNotifier() const { return browseNotifier_; }
    const std::shared_ptr<QRVNRCMidiTargetNotifier>& targetNotifier() const { return targetNotifier_; }
    bool isEditing() const { return isEditing_; }

    QRVNRCMidiState(std::shared_ptr<QRVNRCAddressSpace> addressSpace, std::shared_ptr<QRVNRCSelectionState> selection,
                    std::shared_ptr<QRVNRCMidiMappingsState> mappings, std::shared_ptr<QRVNRCMidiEndpointsState> endpoints)
        : addressSpace_(std::move(addressSpace)), selectionState_(std::move(selection)),
          mappings_(std::move(mappings)), endpoints_(std::move(endpoints)) {}

private:
    QRVNRCWeakList<QRVNRCMidiStateListener> listeners_;
    std::shared_ptr<QRVNRCAddressSpace> addressSpace_;
    std::shared_ptr<QRVNRCSelectionState> selectionState_;
    std::shared_ptr<QRVNRCMidiMappingsState> mappings_;
    std::shared_ptr<QRVNRCMidiEndpointsState> endpoints_;
    std::shared_ptr<QRVNRCMidiBrowseNotifier> browseNotifier_;
    std::shared_ptr<QRVNRCMidiTargetNotifier> targetNotifier_;
    std::shared_ptr<QRVNRCMidiOverlayState> overlay_;
    bool isEditing_ = false;
};
