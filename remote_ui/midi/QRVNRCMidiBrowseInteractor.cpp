/*
 * Drives the browse page through three weakly held partners, locked afresh in each call, so a step
 * whose partner is gone is skipped. Rows are made from addresses, each with a query that reads the
 * state and a click handler that leads back to targetViewWasClicked; the state's change notices
 * lead back to refreshCollectionView.
 */
#include "remote_ui/midi/QRVNRCMidiBrowseInteractor.h"

#include "remote_ui/midi/QRVNRCMidiViewModels.h"

std::shared_ptr<QRVNRCMidiBrowseInteractor> QRVNRCMidiBrowseInteractor::create(
    std::weak_ptr<QRVNRCMidiBrowseState> state, std::weak_ptr<QRVNRCMidiBrowseViewGateway> viewGateway,
    std::weak_ptr<QRVNRCMidiUIController> uiController) {
    auto interactor = std::make_shared<QRVNRCMidiBrowseInteractor>(std::move(state), std::move(viewGateway), std::move(uiController));
    // Registration waits until the shared pointer exists, because the constructor could not yet
    // hand out a weak pointer to its own object.
    if (auto s = interactor->state_.lock())
        s->addBrowseListener(std::weak_ptr<QRVNRCMidiBrowseListener>(interactor));
    return interactor;
}

void QRVNRCMidiBrowseInteractor::beginBrowsing() {
    auto gateway = viewGateway_.lock();
    auto state = state_.lock();
    if (gateway) {
        gateway->beginBrowsing();
        // Without a state the filter view is still added, but its query gets an empty pointer and
        // it is not registered for endpoint changes.
        auto query = QRVNRCMidiCreateFilterViewModelQuery(std::weak_ptr<const QRVNRCMidiEndpointsState>(state));
        auto filterView = gateway->browseAddFilterPickerViewWithViewModelQuery(
            std::move(query), std::weak_ptr<QRVNRCMidiFilterController>(shared_from_this()));
        if (state)
            state->addEndpointsListener(std::move(filterView));
    }
    // The listener hears only of later changes, so the current collection is shown by hand here.
    browsingCollectionChanged();
}

void QRVNRCMidiBrowseInteractor::midiSourceSelected(std::int32_t endpointId) {
    if (auto state = state_.lock())
        state->allowEndpoint(endpointId);
}

void QRVNRCMidiBrowseInteractor::midiSourceDeselected(std::int32_t endpointId) {
    if (auto state = state_.lock())
        state->denyEndpoint(endpointId);
}

void QRVNRCMidiBrowseInteractor::targetViewWasClicked(std::uint16_t address) {
    auto state = state_.lock();
    if (!state)
        return;
    // The selection is tested before it is changed; selecting first would make a single click open
    // the editor as well.
    if (state->queryAddressIsSelected(address)) {
        if (auto controller = uiController_.lock())
            controller->beginEditingWithAddress(address);
    } else {
        state->selectAddress(address);
    }
}

void QRVNRCMidiBrowseInteractor::refreshCollectionView() {
    auto state = state_.lock();
    auto gateway = viewGateway_.lock();
    if (!state || !gateway)
        return;
    // Old rows go before the collection is looked up, so none remain behind the welcome view or
    // pile up on a rebuild.
    gateway->browseRemoveAllTargetViews();
    const auto id = state->queryBrowsingCollectionId();
    if (!id) {
        gateway->browseShowWelcomeView();
        return;
    }
    gateway->browseHideWelcomeView();
    // A collection without an address list gets no rows, and the welcome view stays hidden.
    if (auto addresses = state->queryAddressesForCollection(id))
        createTargetForAddresses(*addresses);
}

void QRVNRCMidiBrowseInteractor::createTargetForAddresses(const std::vector<QRVNRCAddressObject>& addresses) {
    for (const auto& address : addresses)
        createTargetForAddress(address.unwrap());
}

void QRVNRCMidiBrowseInteractor::createTargetForAddress(std::uint16_t address) {
    auto state = state_.lock();
    auto gateway = viewGateway_.lock();
    if (!state || !gateway)
        return;
    auto query = QRVNRCMidiCreateTargetViewModelQuery(std::weak_ptr<const QRVNRCMidiTargetState>(state), address);
    // shared_from_this needs an object owned by a shared pointer, as create() makes it; otherwise
    // it throws.
    auto click = QRVNRCMidiCreateTargetViewClickHandler(std::weak_ptr<QRVNRCMidiTargetController>(shared_from_this()), address);
    state->addTargetListener(gateway->browseAddTargetViewForAddress(address, std::move(query), std::move(click)));
}
