#pragma once
// The records the registration walk reports, turned into the interface's own: a collection's registration
// record (its targets in the walk's order) and its overlay's creation record. And the popup's title query
// over the address space and the selection, holding neither. GUI thread.

#include "engine/model/runtime/rc/HZXRCCollectionInfo.h"
#include "remote_ui/midi/QRVNRCMidiOverlayCreationInfo.h"
#include "remote_ui/rc/QRVNRCPopupViewModel.h"
#include "remote_ui/rc/QRVNRCStateCollectionRegInfo.h"

#include <memory>

QRVNRCStateCollectionRegInfo HZXStateCollectionRegInfoFromCollectionInfo(const HZXRCCollectionInfo& info,
                                                                         const QRVNRCCollectionIdRef& collectionId);
QRVNRCMidiOverlayCreationInfo HZXOverlayCreationInfoFromCollectionInfo(const HZXRCCollectionInfo& info,
                                                                       const QRVNRCCollectionIdRef& collectionId);
// While both exist the query answers their title model, afterwards the default one.
QRVNRCPopupViewModelQuery QRVNRCCreatePopupViewModelQuery(const std::shared_ptr<QRVNRCAddressSpace>& addressSpace,
                                                          const std::shared_ptr<QRVNRCSelectionState>& selection);
