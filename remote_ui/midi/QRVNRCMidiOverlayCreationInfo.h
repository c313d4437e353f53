#pragma once
// One overlay a rack control registered: its collection, the overlay and the control's view it lies
// over. The overlay belongs to the control-node adapter that made it (and, while shown, to its host as a
// child); both references here clear when their object goes. GUI thread.

#include "remote_ui/midi/QRVNRCMidiOverlayNotifier.h"
#include "remote_ui/midi/QRVNRCMidiOverlayView.h"
#include "remote_ui/rc/QRVNRCCollectionId.h"

#include <QPointer>
#include <QWidget>

struct QRVNRCMidiOverlayCreationInfo {
    QRVNRCCollectionIdRef collectionId;
    QPointer<QWidget> overlayView;   // a QRVNRCMidiOverlayView
    QPointer<QWidget> hostView;
};

// What the MIDI controller supplies per collection for its overlay: the query, the click handler and the
// notifier (held weakly) that refreshes it.
struct QRVNRCMidiOverlayDependencies {
    QRVNRCMidiOverlayViewModelQuery viewModelQuery;
    QRVNRCMidiClickHandler clickHandler;
    std::weak_ptr<QRVNRCMidiOverlayNotifier> notifier;
};
