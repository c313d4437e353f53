/*
 * Implements the MIDI view gateway on top of two others. Calls about the popup as a whole go
 * straight to the shared popup gateway, and overlay registration and visibility go to the overlays
 * gateway held by value. The browse and edit calls take a query that computes a view model on
 * demand and return a weak listener reference, so the caller can reach the new view without owning
 * it. Controllers come in as weak pointers and are not kept alive by being passed here.
 */
#pragma once
// The MIDI pages and overlays inside the "Remote Control" popup: builds the browse page (once, while the
// popup's navigation keeps it), a fresh sources header at every browse, the target rows and the editor
// page, and hands overlay work to the overlays gateway. GUI thread.

#include "remote_ui/midi/QRVNRCMidiBrowseView.h"
#include "remote_ui/midi/QRVNRCMidiOverlaysViewGatewayCocoa.h"
#include "remote_ui/midi/QRVNRCMidiViewGateway.h"
#include "remote_ui/rc/QRVNRCViewGatewayCocoa.h"

#include <QPointer>

#include <memory>

class QRVNRCMidiViewGatewayCocoa : public QRVNRCMidiViewGateway {
public:
    // The popup gateway must not be null: the forwarding methods below dereference it unchecked.
    explicit QRVNRCMidiViewGatewayCocoa(std::shared_ptr<QRVNRCViewGatewayCocoa> rcViewGateway);

    const std::shared_ptr<QRVNRCViewGatewayCocoa>& rcViewGateway() const { return rcViewGateway_; }
    // Null until a browse page exists and again once that widget is destroyed, so test it at each
    // use.
    QRVNRCMidiBrowseView* browse() const { return browse_; }
    QRVNRCMidiOverlaysViewGatewayCocoa& overlays() { return overlays_; }

    void registerOverlayView(const QRVNRCMidiOverlayCreationInfo& info) { overlays_.registerView(info); }
    void unregisterAllOverlayViews() { overlays_.unregisterAllOverlayViews(); }

    void popupBringToFront() override { rcViewGateway_->popupBringToFront(); }
    void popupRefreshTitle() override { rcViewGateway_->popupRefreshTitle(); }
    void beginBrowsing() override;
    QRVNRCWeakRef<QRVNRCMidiEndpointsListener> browseAddFilterPickerViewWithViewModelQuery(
        QRVNRCMidiFilterViewModelQuery query, std::weak_ptr<QRVNRCMidiFilterController> controller) override;
    void browseShowWelcomeView() override;
    void browseHideWelcomeView() override;
    QRVNRCWeakRef<QRVNRCMidiTargetListener> browseAddTargetViewForAddress(
        std::uint16_t address, QRVNRCMidiTargetViewModelQuery query, QRVNRCMidiClickHandler clickHandler) override;
    void browseRemoveAllTargetViews() override;
    QRVNRCWeakRef<QRVNRCMidiTargetListener> beginEditingWithAddress(
        std::uint16_t address, QRVNRCMidiEditViewModelQuery query, std::weak_ptr<QRVNRCMidiEditController> controller,
        std::weak_ptr<QRVNRCMidiController> controllerDirect) override;
    // Leaving the editor is plain back navigation in the popup; nothing is stored or committed
    // here.
    void finishEditing() override { rcViewGateway_->navigateBack(); }
    void showOverlays() override { overlays_.show(); }
    void hideOverlays() override { overlays_.hide(); }
    void overlayAddForCollection(const QRVNRCCollectionIdRef& id, QRVNRCMidiOverlayViewModelQuery query,
                                 QRVNRCMidiClickHandler clickHandler,
                                 std::shared_ptr<QRVNRCMidiOverlayNotifier> notifier) override;

private:
    QRVNRCMidiBrowseView* lazyCreateBrowseView();

    std::shared_ptr<QRVNRCViewGatewayCocoa> rcViewGateway_;
    // Guarded, not owning: Qt resets it to null when the page is deleted, so it cannot dangle.
    QPointer<QRVNRCMidiBrowseView> browse_;
    QRVNRCMidiOverlaysViewGatewayCocoa overlays_;
};
