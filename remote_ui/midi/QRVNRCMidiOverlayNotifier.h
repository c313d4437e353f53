#pragma once
// The per-collection refresh signals of the overlays: one listener per collection (a later one for the
// same collection replaces it), looked up by the id's UUID, held until removed. A plain listener is held
// owned; a QObject one (an overlay view, owned by its parent) is held weakly. GUI thread.

#include "remote_ui/midi/QRVNRCMidiMappingsListener.h"
#include "remote_ui/midi/QRVNRCMidiOverlayListener.h"
#include "remote_ui/rc/QRNVRCBrowsingCollectionListener.h"
#include "remote_ui/rc/QRVNRCAddressSpace.h"

#include <QHash>

#include <memory>

class QRVNRCMidiOverlayNotifier : public QRNVRCBrowsingCollectionListener, public QRVNRCMidiMappingsListener {
public:
    explicit QRVNRCMidiOverlayNotifier(std::shared_ptr<QRVNRCAddressSpace> addressSpace)
        : addressSpace_(std::move(addressSpace)) {}

    void addOverlayListener(std::shared_ptr<QRVNRCMidiOverlayListener> listener, const QRVNRCCollectionIdRef& id);
    void addOverlayListenerObject(QRVNRCMidiOverlayListener* listener, const QRVNRCCollectionIdRef& id);
    void removeOverlayListener(const QRVNRCCollectionIdRef& id);

    // The old collection's listener, then the new one's.
    void browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& oldId, const QRVNRCCollectionIdRef& newId) override;
    // The listener of the collection holding the address.
    void mappingsUpdatedForAddress(std::uint16_t address) override;

private:
    struct Entry {
        std::shared_ptr<QRVNRCMidiOverlayListener> owned;
        QRVNRCWeakRef<QRVNRCMidiOverlayListener> ref;
    };
    std::shared_ptr<QRVNRCMidiOverlayListener> listenerFor(const QRVNRCCollectionIdRef& id) const;

    QHash<QUuid, Entry> overlayListeners_;
    std::shared_ptr<QRVNRCAddressSpace> addressSpace_;
};
