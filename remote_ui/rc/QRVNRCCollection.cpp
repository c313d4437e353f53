/*
 * Converts registration records into the stored collection form, copying texts and capabilities
 * and sharing the id object.
 */
#include "remote_ui/rc/QRVNRCCollection.h"

QRVNRCTarget QRVNRCTargetFromTargetRegInfo(const QRVNRCStateTargetRegInfo& info) {
    // Records carry no address, so a target starts without one; the address space fills it in
    // later by path.
    return QRVNRCTarget{QRVNRCOptionalAddress::none(), info.path, info.displayName, info.capabilities};
}

QRVNRCCollection QRVNRCCollectionFromCollectionRegInfo(const QRVNRCStateCollectionRegInfo& info) {
    QRVNRCCollection collection{info.collectionId, info.displayName, info.path, {}};
    collection.targets.reserve(info.targets.size());
    for (const auto& target : info.targets)
        collection.targets.push_back(QRVNRCTargetFromTargetRegInfo(target));
    return collection;
}
