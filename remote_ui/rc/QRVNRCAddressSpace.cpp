/*
 * Stores the registered collections in a vector and finds them through a hash from UUID to
 * position; positions stay valid because collections are replaced in place or appended. Addresses
 * and collections may arrive in either order: an address goes to an existing target with its path,
 * or waits in the pending table until a collection brings that path. Address and path lookups scan
 * in registration order, so the first match wins. Listeners hear of a registration only after its
 * whole batch is stored.
 */
#include "remote_ui/rc/QRVNRCAddressSpace.h"

void QRVNRCAddressSpaceNotifyListenersCollectionsAdded(QRVNRCWeakList<QRVNRCAddressSpaceListener>& listeners,
                                                       const std::vector<QRVNRCCollectionIdRef>& ids) {
    listeners.notify([&](QRVNRCAddressSpaceListener& l) { l.collectionsAdded(ids); });
}

void QRVNRCAddressSpace::registerCollections(const std::vector<QRVNRCStateCollectionRegInfo>& infos) {
    std::vector<QRVNRCCollectionIdRef> ids;
    ids.reserve(infos.size());
    for (const auto& info : infos) {
        if (!info.collectionId)
            continue;   // a record without id names nothing the user could browse
        // An id that occurs twice in one batch is reported twice, while the later record replaces
        // the earlier one.
        ids.push_back(info.collectionId);
        QRVNRCCollection collection = QRVNRCCollectionFromCollectionRegInfo(info);
        // Done before the collection is stored, so listeners already find the addresses when they
        // query.
        givePendingAddresses(collection);
        const QUuid key = info.collectionId->inner();
        if (auto it = indexById_.find(key); it != indexById_.end()) {
            collections_[*it] = std::move(collection);
        } else {
            // The size before the append is the position of the new element, so this line must
            // come before push_back.
            indexById_.insert(key, collections_.size());
            collections_.push_back(std::move(collection));
        }
    }
    // Sent after the loop, so a listener can query each collection of the batch. It is sent even
    // when no record had an id, with an empty list.
    QRVNRCAddressSpaceNotifyListenersCollectionsAdded(listeners_, ids);
}

void QRVNRCAddressSpace::givePendingAddresses(QRVNRCCollection& collection) {
    if (pendingAddresses_.isEmpty())
        return;
    for (auto& target : collection.targets) {
        auto it = pendingAddresses_.find(target.path);
        if (it == pendingAddresses_.end())
            continue;
        target.address = QRVNRCOptionalAddress::withAddress(*it);
        // Removing the entry makes sure it is given once: if two targets share the path, the first
        // one in order takes it.
        pendingAddresses_.erase(it);
    }
}

void QRVNRCAddressSpace::registerAddress(std::uint16_t address, const QString& path) {
    for (auto& collection : collections_) {
        for (auto& target : collection.targets) {
            // Stops at the first target with the path; an address it already has is overwritten.
            if (target.path == path) {
                target.address = QRVNRCOptionalAddress::withAddress(address);
                return;
            }
        }
    }
    // A second address announced for the same waiting path replaces the first.
    pendingAddresses_.insert(path, address);
}

// The pointer refers into the vector, so it must not be kept across a registerCollections call,
// which may reallocate or overwrite it.
const QRVNRCCollection* QRVNRCAddressSpace::findCollection(const QRVNRCCollectionIdRef& id) const {
    if (!id)
        return nullptr;
    auto it = indexById_.find(id->inner());
    return it == indexById_.end() ? nullptr : &collections_[*it];
}

const QRVNRCTarget* QRVNRCAddressSpace::findTarget(std::uint16_t address) const {
    // A linear scan over all targets; those without an address never match, not even for address
    // 0.
    for (const auto& collection : collections_)
        for (const auto& target : collection.targets)
            if (target.address.isSomeAndEqualToAddress(address))
                return &target;
    return nullptr;
}

std::optional<QString> QRVNRCAddressSpace::queryDisplayNameForAddress(std::uint16_t address) const {
    if (const auto* target = findTarget(address))
        return target->displayName;
    return std::nullopt;
}

std::uint8_t QRVNRCAddressSpace::queryCapabilitiesForAddress(std::uint16_t address) const {
    const auto* target = findTarget(address);
    return target ? target->capabilities : 1;
}

std::optional<QString> QRVNRCAddressSpace::queryDisplayNameForCollection(const QRVNRCCollectionIdRef& id) const {
    if (const auto* collection = findCollection(id))
        return collection->displayName;
    return std::nullopt;
}

std::optional<std::vector<QRVNRCAddressObject>> QRVNRCAddressSpace::queryAddressesForCollection(
    const QRVNRCCollectionIdRef& id) const {
    const auto* collection = findCollection(id);
    // An unknown id gives none, while a known collection whose targets have no addresses gives an
    // empty list.
    if (!collection)
        return std::nullopt;
    std::vector<QRVNRCAddressObject> addresses;
    for (const auto& target : collection->targets)
        if (target.address.isSome())
            addresses.push_back(QRVNRCAddressObject::withAddress(target.address.unwrap()));
    return addresses;
}

// Same scan as findTarget, but it answers with the stored id object itself rather than a copy.
QRVNRCCollectionIdRef QRVNRCAddressSpace::queryCollectionForAddress(std::uint16_t address) const {
    for (const auto& collection : collections_)
        for (const auto& target : collection.targets)
            if (target.address.isSomeAndEqualToAddress(address))
                return collection.collectionId;
    return nullptr;
}

QRVNRCCollectionIdRef QRVNRCAddressSpace::queryCollectionForPath(const QString& path) const {
    for (const auto& collection : collections_)
        if (collection.path == path)
            return collection.collectionId;
    return nullptr;
}
