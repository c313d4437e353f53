#pragma once
// How the MIDI presenters drive the popup's pages and the overlays. The views a gateway creates are handed
// back as weak listener references (a view is owned by the view hierarchy, never by the presenters).
// GUI thread.

#include "remote_ui/midi/QRVNRCMidiControllers.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsListener.h"
#include "remote_ui/midi/QRVNRCMidiOverlayNotifier.h"
#include "remote_ui/midi/QRVNRCMidiQueries.h"
#include "remote_ui/midi/QRVNRCMidiTargetListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

#include <memory>

class QRVNRCMidiBrowseViewGateway {
public:
    virtual ~QRVNRCMidiBrowseViewGateway() = default;
    // Shows the browse page as the only page of the popup.
    virtual void beginBrowsing() = 0;
    virtual QRVNRCWeakRef<QRVNRCMidiEndpointsListener> browseAddFilterPickerViewWithViewModelQuery(
        QRVNRCMidiFilterViewModelQuery query, std::weak_ptr<QRVNRCMidiFilterController> controller) = 0;
    virtual void browseShowWelcomeView() = 0;
    virtual void browseHideWelcomeView() = 0;
    virtual QRVNRCWeakRef<QRVNRCMidiTargetListener> browseAddTargetViewForAddress(
        std::uint16_t address, QRVNRCMidiTargetViewModelQuery query, QRVNRCMidiClickHandler clickHandler) = 0;
    virtual void browseRemoveAllTargetViews() = 0;
};

class QRVNRCMidiOverlayViewGateway {
public:
    virtual ~QRVNRCMidiOverlayViewGateway() = default;
    virtual void showOverlays() = 0;
    virtual void hideOverlays() = 0;
    virtual void overlayAddForCollection(const QRVNRCCollectionIdRef& id, QRVNRCMidiOverlayViewModelQuery query,
                                         QRVNRCMidiClickHandler clickHandler,
                                         std::shared_ptr<QRVNRCMidiOverlayNotifier> notifier) = 0;
};

class QRVNRCMidiViewGateway : public QRVNRCMidiBrowseViewGateway, public QRVNRCMidiOverlayViewGateway {
public:
    virtual void popupBringToFront() = 0;
    virtual void popupRefreshTitle() = 0;
    // Pushes the editor page for the address and hands it back.
    virtual QRVNRCWeakRef<QRVNRCMidiTargetListener> beginEditingWithAddress(
        std::uint16_t address, QRVNRCMidiEditViewModelQuery query, std::weak_ptr<QRVNRCMidiEditController> controller,
        std::weak_ptr<QRVNRCMidiController> controllerDirect) = 0;
    // Pops the editor page.
    virtual void finishEditing() = 0;
};
