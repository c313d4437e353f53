/*
 * Routes a change to the overlay listener concerned: a browsing change by collection id, a mapping
 * change by first asking the address space which collection holds the address. Both go through
 * listenerFor, which answers null for a missing id or an unregistered collection, and the signal
 * is then dropped.
 */
#include "remote_ui/midi/QRVNRCMidiOverlayNotifier.h"

void QRVNRCMidiOverlayNotifier::addOverlayListener(std::shared_ptr<QRVNRCMidiOverlayListener> listener,
                                                   const QRVNRCCollectionIdRef& id) {
    if (!id || !listener)
        return;
    // The weak reference is taken before the pointer is moved into the entry.
    QRVNRCWeakRef<QRVNRCMidiOverlayListener> ref(listener);
    overlayListeners_.insert(id->inner(), Entry{std::move(listener), ref});
}

void QRVNRCMidiOverlayNotifier::addOverlayListenerObject(QRVNRCMidiOverlayListener* listener, const QRVNRCCollectionIdRef& id) {
    if (!id || !listener)
        return;
    // With no owned pointer the table does not keep the object alive, and the entry may outlast
    // it.
    overlayListeners_.insert(id->inner(), Entry{nullptr, QRVNRCWeakRef<QRVNRCMidiOverlayListener>::object(listener)});
}

void QRVNRCMidiOverlayNotifier::removeOverlayListener(const QRVNRCCollectionIdRef& id) {
    if (id)
        overlayListeners_.remove(id->inner());
}

std::shared_ptr<QRVNRCMidiOverlayListener> QRVNRCMidiOverlayNotifier::listenerFor(const QRVNRCCollectionIdRef& id) const {
    if (!id)
        return nullptr;
    auto it = overlayListeners_.find(id->inner());
    return it == overlayListeners_.end() ? nullptr : it->ref.lock();
}

void QRVNRCMidiOverlayNotifier::browsingCollectionChangedWithOld(const QRVNRCCollectionIdRef& oldId,
                                                                 const QRVNRCCollectionIdRef& newId) {
    // Either id may be null, which skips that half; equal ids signal the listener twice.
    if (auto listener = listenerFor(oldId))
        listener->overlayNeedsRefreshForBrowsingCollectionChange();
    if (auto listener = listenerFor(newId))
        listener->overlayNeedsRefreshForBrowsingCollectionChange();
}

void QRVNRCMidiOverlayNotifier::mappingsUpdatedForAddress(std::uint16_t address) {
    if (auto listener = listenerFor(addressSpace_->queryCollectionForAddress(address)))
        listener->overlayNeedsRefreshForMappingsChange();
}
