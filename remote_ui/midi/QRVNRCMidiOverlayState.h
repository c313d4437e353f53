#pragma once
// What the overlays need: which collection is browsed, the mappings of a collection, and the notifier that
// refreshes them. It registers the notifier with the selection and with the mappings. Made with create().
// GUI thread.

#include "remote_ui/midi/QRVNRCMidiMappingsState.h"
#include "remote_ui/midi/QRVNRCMidiOverlayNotifier.h"
#include "remote_ui/rc/QRVNRCSelectionState.h"

#include <optional>
#include <vector>

class QRVNRCMidiOverlayState {
public:
    static std::shared_ptr<QRVNRCMidiOverlayState> create(std::shared_ptr<QRVNRCSelectionState> selection,
                                                          std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                                                          std::shared_ptr<QRVNRCMidiMappingsState> mappings);

    void browseCollection(const QRVNRCCollectionIdRef& id) { selectionState_->browseCollection(id); }
    QRVNRCCollectionIdRef queryBrowsingCollectionId() const { return selectionState_->queryBrowsingCollectionId(); }
    // The mappings of the collection's addresses in target order (unmapped ones skipped); none for an
    // unknown collection or one without addresses.
    std::optional<std::vector<QRVNRCMidiMappingRef>> queryMappingsForCollection(const QRVNRCCollectionIdRef& id) const;

    const std::shared_ptr<QRVNRCMidiOverlayNotifier>& notifier() const { return notifier_; }

    QRVNRCMidiOverlayState(std::shared_ptr<QRVNRCSelectionState> selection, std::shared_ptr<QRVNRCAddressSpace> addressSpace,
                           std::shared_ptr<QRVNRCMidiMappingsState> mappings);

private:
    std::shared_ptr<QRVNRCSelectionState> selectionState_;
    std::shared_ptr<QRVNRCMidiMappingsState> mappingsState_;
    std::shared_ptr<QRVNRCAddressSpace> addressSpace_;
    std::shared_ptr<QRVNRCMidiOverlayNotifier> notifier_;
};
