#pragma once
// Which controllable targets exist and under which engine addresses. Collections are registered by the
// engine bridge after a patch load and never removed; the engine announces each target address once, at
// its start. An address announced for a path no target has yet is kept and given to the first target with
// that path when its collection registers, so a patch lacking a module at start does not leave that module
// without MIDI for the whole run. GUI thread.

#include "remote_ui/rc/QRVNRCAddressObject.h"
#include "remote_ui/rc/QRVNRCAddressSpaceListener.h"
#include "remote_ui/rc/QRVNRCCollection.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

#include <QHash>

#include <optional>
#include <vector>

class QRVNRCAddressSpace {
public:
    void addListener(QRVNRCWeakRef<QRVNRCAddressSpaceListener> listener) { listeners_.add(std::move(listener)); }

    // Stores one collection per record (replacing one under an equal id), then tells the listeners once.
    void registerCollections(const std::vector<QRVNRCStateCollectionRegInfo>& infos);
    // Gives the address to the first target with the path; with none yet, keeps it for a later one.
    void registerAddress(std::uint16_t address, const QString& path);

    std::optional<QString> queryDisplayNameForAddress(std::uint16_t address) const;
    // The target's capabilities; 1 when no target has the address.
    std::uint8_t queryCapabilitiesForAddress(std::uint16_t address) const;
    std::optional<QString> queryDisplayNameForCollection(const QRVNRCCollectionIdRef& id) const;
    // The addresses of the collection's targets that have one, in target order; none for an unknown id.
    std::optional<std::vector<QRVNRCAddressObject>> queryAddressesForCollection(const QRVNRCCollectionIdRef& id) const;
    QRVNRCCollectionIdRef queryCollectionForAddress(std::uint16_t address) const;
    QRVNRCCollectionIdRef queryCollectionForPath(const QString& path) const;

    // Addresses announced for paths that no registered target has yet.
    std::size_t pendingAddressCount() const { return pendingAddresses_.size(); }

private:
    const QRVNRCCollection* findCollection(const QRVNRCCollectionIdRef& id) const;
    const QRVNRCTarget* findTarget(std::uint16_t address) const;
    void givePendingAddresses(QRVNRCCollection& collection);

    // In order of first registration; a collection re-registered under an equal id keeps its place.
    std::vector<QRVNRCCollection> collections_;
    QHash<QUuid, std::size_t> indexById_;
    QHash<QString, std::uint16_t> pendingAddresses_;
    QRVNRCWeakList<QRVNRCAddressSpaceListener> listeners_;
};

// Drops released listeners, then tells each one collectionsAdded with the ids.
void QRVNRCAddressSpaceNotifyListenersCollectionsAdded(QRVNRCWeakList<QRVNRCAddressSpaceListener>& listeners,
                                                       const std::vector<QRVNRCCollectionIdRef>& ids);
