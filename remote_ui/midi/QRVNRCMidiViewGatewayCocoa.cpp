/*
 * Creates the Qt widgets behind the MIDI pages and returns them to the presenters as weak listener
 * references. The browse page is made on first need and then reused; the editor page is new each
 * time. Calls that only alter the browse page do nothing until it exists. Navigation and the theme
 * come from the shared gateway, which is dereferenced unchecked and so must not be null.
 */
#include "remote_ui/midi/QRVNRCMidiViewGatewayCocoa.h"

#include "remote_ui/midi/QRVNRCMidiEditView.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/midi/QRVNRCMidiTargetView.h"

QRVNRCMidiViewGatewayCocoa::QRVNRCMidiViewGatewayCocoa(std::shared_ptr<QRVNRCViewGatewayCocoa> rcViewGateway)
    : rcViewGateway_(std::move(rcViewGateway)) {}

QRVNRCMidiBrowseView* QRVNRCMidiViewGatewayCocoa::lazyCreateBrowseView() {
    if (!browse_)
        browse_ = new QRVNRCMidiBrowseView(QRect(), rcViewGateway_->theme());
    return browse_;
}

void QRVNRCMidiViewGatewayCocoa::beginBrowsing() {
    rcViewGateway_->resetNavigationAndNavigateTo(lazyCreateBrowseView());
    popupRefreshTitle();
}

// Creates the browse page if needed, so the header can be installed before beginBrowsing() is
// called.
QRVNRCWeakRef<QRVNRCMidiEndpointsListener> QRVNRCMidiViewGatewayCocoa::browseAddFilterPickerViewWithViewModelQuery(
    QRVNRCMidiFilterViewModelQuery query, std::weak_ptr<QRVNRCMidiFilterController> controller) {
    auto* header = new QRVNRCMidiSettingsView(QRect(), rcViewGateway_->theme(), std::move(query));
    header->setController(std::move(controller));
    lazyCreateBrowseView()->setHeaderView(header);
    return QRVNRCWeakRef<QRVNRCMidiEndpointsListener>::object(header);
}

void QRVNRCMidiViewGatewayCocoa::browseShowWelcomeView() {
    if (browse_)
        browse_->showWelcomeView();
}

void QRVNRCMidiViewGatewayCocoa::browseHideWelcomeView() {
    if (browse_)
        browse_->hideWelcomeView();
}

// Returns an empty reference when there is no browse page, so callers must cope with one. The
// address is unused here: the row depends on it only through its query and click handler.
QRVNRCWeakRef<QRVNRCMidiTargetListener> QRVNRCMidiViewGatewayCocoa::browseAddTargetViewForAddress(
    std::uint16_t, QRVNRCMidiTargetViewModelQuery query, QRVNRCMidiClickHandler clickHandler) {
    if (!browse_)
        return {};
    auto* row = QRVNSetupView::create<QRVNRCMidiTargetView>(QRect(), rcViewGateway_->theme());
    row->setClickHandler(std::move(clickHandler));
    // Handler and query are set before the row joins the page, so it is complete by the time it
    // can be shown or clicked.
    row->setQueryViewModel(std::move(query));
    browse_->addTargetView(row);
    return QRVNRCWeakRef<QRVNRCMidiTargetListener>::object(row);
}

void QRVNRCMidiViewGatewayCocoa::browseRemoveAllTargetViews() {
    if (browse_)
        browse_->removeAllTargetViews();
}

QRVNRCWeakRef<QRVNRCMidiTargetListener> QRVNRCMidiViewGatewayCocoa::beginEditingWithAddress(
    std::uint16_t, QRVNRCMidiEditViewModelQuery query, std::weak_ptr<QRVNRCMidiEditController> controller,
    std::weak_ptr<QRVNRCMidiController> controllerDirect) {
    // The edit controller is locked once, here, and is null if it has already gone. The direct
    // controller stays weak and is converted to its edit interface.
    auto* page = new QRVNRCMidiEditView(QRect(), rcViewGateway_->theme(), std::move(query), controller.lock(),
                                        std::weak_ptr<QRVNRCMidiEditControllerDirect>(controllerDirect));
    rcViewGateway_->navigateTo(page);
    return QRVNRCWeakRef<QRVNRCMidiTargetListener>::object(page);
}

void QRVNRCMidiViewGatewayCocoa::overlayAddForCollection(const QRVNRCCollectionIdRef& id,
                                                         QRVNRCMidiOverlayViewModelQuery query,
                                                         QRVNRCMidiClickHandler clickHandler,
                                                         std::shared_ptr<QRVNRCMidiOverlayNotifier> notifier) {
    // No view is made in this method; the query, click handler and notifier are handed over
    // together under the collection's id.
    overlays_.addDependencies({std::move(query), std::move(clickHandler), notifier}, id);
}
