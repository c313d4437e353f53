#pragma once
// Matches the overlays the rack's controls register with the per-collection dependencies the MIDI
// controller supplies, in whichever order they arrive (the second connects), and puts the overlays over
// their hosts or takes them off. Dependencies outlive a patch: an overlay registered again for a kept
// collection is connected at once. GUI thread.

#include "remote_ui/midi/QRVNRCMidiOverlayCreationInfo.h"

#include <QHash>
#include <QUuid>

class QRVNRCMidiOverlaysViewGatewayCocoa {
public:
    void registerView(const QRVNRCMidiOverlayCreationInfo& info);
    void addDependencies(const QRVNRCMidiOverlayDependencies& dependencies, const QRVNRCCollectionIdRef& id);
    void connectOverlayViewForCollection(const QRVNRCCollectionIdRef& id);
    // Hides the overlays, detaches them from their notifiers and forgets them; the dependencies stay.
    void unregisterAllOverlayViews();
    void removeAllListeners();
    void removeListenerForCollectionId(const QRVNRCCollectionIdRef& id);
    void show();
    void hide();

    std::size_t registeredCount() const { return overlayInfoRegistry_.size(); }
    std::size_t dependencyCount() const { return overlayDependencies_.size(); }

    static void showOverlay(const QRVNRCMidiOverlayCreationInfo& info);
    static void hideOverlay(const QRVNRCMidiOverlayCreationInfo& info);

private:
    struct Dependencies {
        QRVNRCCollectionIdRef id;
        QRVNRCMidiOverlayDependencies dependencies;
    };
    QHash<QUuid, Dependencies> overlayDependencies_;
    QHash<QUuid, QRVNRCMidiOverlayCreationInfo> overlayInfoRegistry_;
};
