/*
 * Creates fresh collection ids, each with its own random UUID.
 */
#include "remote_ui/rc/QRVNRCCollectionId.h"

QRVNRCCollectionIdRef QRVNRCCollectionId::collectionId() {
    return withUuid(QUuid::createUuid());
}
