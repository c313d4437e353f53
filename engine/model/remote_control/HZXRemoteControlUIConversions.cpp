/*
 * Translates what the registration walk found into the records that the interface's state and
 * overlay code take, with the collection id supplied by the caller so that both records of one
 * collection can share it.
 */
#include "engine/model/remote_control/HZXRemoteControlUIConversions.h"

QRVNRCStateCollectionRegInfo HZXStateCollectionRegInfoFromCollectionInfo(const HZXRCCollectionInfo& info,
                                                                         const QRVNRCCollectionIdRef& collectionId) {
    QRVNRCStateCollectionRegInfo converted;
    converted.collectionId = collectionId;
    // An absent name becomes an empty string, here and for each target below, so a reader of the
    // record cannot tell unnamed from empty.
    converted.displayName = info.displayName.value_or(QString());
    converted.path = info.path;
    converted.targets.reserve(info.targets.size());
    for (const HZXRCTargetInfo& target : info.targets) {
        converted.targets.push_back({target.displayName.value_or(QString()), target.path, target.capabilities});
    }
    return converted;
}

QRVNRCMidiOverlayCreationInfo HZXOverlayCreationInfoFromCollectionInfo(const HZXRCCollectionInfo& info,
                                                                       const QRVNRCCollectionIdRef& collectionId) {
    return {collectionId, info.overlayView, info.hostView};
}

QRVNRCPopupViewModelQuery QRVNRCCreatePopupViewModelQuery(const std::shared_ptr<QRVNRCAddressSpace>& addressSpace,
                                                          const std::shared_ptr<QRVNRCSelectionState>& selection) {
    // The closure captures weak references only; capturing the shared pointers would keep both
    // objects alive for as long as the query is stored.
    std::weak_ptr<QRVNRCAddressSpace> weakSpace = addressSpace;
    std::weak_ptr<QRVNRCSelectionState> weakSelection = selection;
    return [weakSpace, weakSelection] {
        const auto space = weakSpace.lock();
        const auto chosen = weakSelection.lock();
        // The locked pointers stay in scope until the return, so neither object can go away while
        // the title is worked out.
        if (!space || !chosen) {
            return QRVNRCPopupViewModel::defaultViewModel();
        }
        return QRVNRCPopupQueryViewModel(*space, *chosen);
    };
}
