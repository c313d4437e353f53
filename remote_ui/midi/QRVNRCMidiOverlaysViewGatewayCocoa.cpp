/*
 * Keeps two tables keyed by the collection's inner id, one for the registered overlays and one for
 * their dependencies. Each entry point stores its half and then runs the same connect step, which
 * returns quietly while the other half is absent. Showing and hiding walk the overlay table,
 * listener removal walks the dependency table, so one can be cleared while the other stays.
 */
#include "remote_ui/midi/QRVNRCMidiOverlaysViewGatewayCocoa.h"

void QRVNRCMidiOverlaysViewGatewayCocoa::registerView(const QRVNRCMidiOverlayCreationInfo& info) {
    if (!info.collectionId)
        return;
    // Inserting under an existing key replaces the entry, so the last registration for a
    // collection wins.
    overlayInfoRegistry_.insert(info.collectionId->inner(), info);
    connectOverlayViewForCollection(info.collectionId);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::addDependencies(const QRVNRCMidiOverlayDependencies& dependencies,
                                                        const QRVNRCCollectionIdRef& id) {
    if (!id)
        return;
    // The id is stored beside the dependencies because the key holds just its inner value, and
    // removal must hand the notifier the full reference.
    overlayDependencies_.insert(id->inner(), {id, dependencies});
    connectOverlayViewForCollection(id);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::connectOverlayViewForCollection(const QRVNRCCollectionIdRef& id) {
    if (!id)
        return;
    const auto info = overlayInfoRegistry_.constFind(id->inner());
    if (info == overlayInfoRegistry_.cend() || !info->overlayView)
        return;
    const auto deps = overlayDependencies_.constFind(id->inner());
    if (deps == overlayDependencies_.cend())
        return;
    // A widget that is not a QRVNRCMidiOverlayView can still be shown and hidden, but gets no
    // query, handler or notifications from here.
    auto* overlay = dynamic_cast<QRVNRCMidiOverlayView*>(info->overlayView.data());
    if (!overlay)
        return;
    // The query and handler go in before the overlay starts listening, so a notification finds
    // them in place.
    overlay->setViewModelQuery(deps->dependencies.viewModelQuery);
    overlay->setClickHandler(deps->dependencies.clickHandler);
    if (auto notifier = deps->dependencies.notifier.lock())
        notifier->addOverlayListenerObject(overlay, id);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::unregisterAllOverlayViews() {
    // Hiding reads the overlay table, so the table is cleared last.
    hide();
    removeAllListeners();
    overlayInfoRegistry_.clear();
}

void QRVNRCMidiOverlaysViewGatewayCocoa::removeAllListeners() {
    for (const auto& deps : std::as_const(overlayDependencies_))
        removeListenerForCollectionId(deps.id);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::removeListenerForCollectionId(const QRVNRCCollectionIdRef& id) {
    if (!id)
        return;
    const auto deps = overlayDependencies_.constFind(id->inner());
    if (deps == overlayDependencies_.cend())
        return;
    if (auto notifier = deps->dependencies.notifier.lock())
        notifier->removeOverlayListener(id);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::show() {
    for (const auto& info : std::as_const(overlayInfoRegistry_))
        showOverlay(info);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::hide() {
    for (const auto& info : std::as_const(overlayInfoRegistry_))
        hideOverlay(info);
}

void QRVNRCMidiOverlaysViewGatewayCocoa::showOverlay(const QRVNRCMidiOverlayCreationInfo& info) {
    if (!info.overlayView || !info.hostView)
        return;
    QWidget* overlay = info.overlayView;
    // In Qt, changing the parent hides a widget, so show() must come after this.
    if (overlay->parentWidget() != info.hostView)
        overlay->setParent(info.hostView);
    // Geometry is relative to the parent: a 200 by 100 host at (30, 40) gives the overlay (0, 0,
    // 200, 100).
    overlay->setGeometry(info.hostView->rect());
    overlay->raise();
    overlay->show();
}

void QRVNRCMidiOverlaysViewGatewayCocoa::hideOverlay(const QRVNRCMidiOverlayCreationInfo& info) {
    if (!info.overlayView)
        return;
    info.overlayView->hide();
    // Without a parent the overlay is no longer deleted along with its host.
    info.overlayView->setParent(nullptr);
}
