/*
 * Joins the editing and endpoint states with browsing, so one object can serve the presenter, its
 * rows and the source filter.
 */
#pragma once
// What the browse presenter reads and changes. GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseListener.h"
#include "remote_ui/midi/QRVNRCMidiEditState.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsState.h"
#include "remote_ui/rc/QRVNRCAddressObject.h"
#include "remote_ui/rc/QRVNRCCollectionId.h"

#include <vector>

class QRVNRCMidiBrowseState : public QRVNRCMidiEditState, public QRVNRCMidiEndpointsState {
public:
    virtual void addBrowseListener(QRVNRCWeakRef<QRVNRCMidiBrowseListener> listener) = 0;
    virtual void selectAddress(std::uint16_t address) = 0;
    virtual void deleteMappingAtSelectedAddress() = 0;
    virtual void deleteDuplicatesForSelectedAddress() = 0;
    // A null id means that no collection is browsed, and the presenter then shows the welcome
    // view.
    virtual QRVNRCCollectionIdRef queryBrowsingCollectionId() const = 0;
    // No value means there is no list for this id.
    virtual std::optional<std::vector<QRVNRCAddressObject>> queryAddressesForCollection(const QRVNRCCollectionIdRef& id) const = 0;
};
