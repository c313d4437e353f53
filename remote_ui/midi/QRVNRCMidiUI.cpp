/*
 * Turns popup, overlay and editor events into calls on the MIDI state and the view gateway. Both
 * are held weakly and locked for each call, and a step whose target is gone is skipped. Opening
 * the editor pushes its page and then tells the state. Closing runs the other way: the back button
 * only ends editing in the state, and the page is popped when stoppedEditingMidiMapping() arrives.
 */
#include "remote_ui/midi/QRVNRCMidiUI.h"

#include "remote_ui/midi/QRVNRCMidiMappingConversions.h"
#include "remote_ui/midi/QRVNRCMidiViewModels.h"

// Registration and the browse interactor need a weak pointer to the finished object, which a
// constructor cannot supply. browse_ is set only here and rcModeEntered() uses it unchecked, so
// instances must come from this function. The interactor gets the UI weakly, which avoids an
// ownership cycle.
std::shared_ptr<QRVNRCMidiUI> QRVNRCMidiUI::create(const std::shared_ptr<QRVNRCMidiState>& state,
                                                   const std::shared_ptr<QRVNRCMidiViewGateway>& viewGateway,
                                                   const std::shared_ptr<QRVNRCMidiController>& controller) {
    auto ui = std::make_shared<QRVNRCMidiUI>(state, viewGateway, controller);
    if (state)
        state->addMidiStateListener(std::weak_ptr<QRVNRCMidiStateListener>(ui));
    ui->browse_ = QRVNRCMidiBrowseInteractor::create(std::weak_ptr<QRVNRCMidiBrowseState>(state),
                                                     std::weak_ptr<QRVNRCMidiBrowseViewGateway>(viewGateway),
                                                     std::weak_ptr<QRVNRCMidiUIController>(ui));
    return ui;
}

void QRVNRCMidiUI::rcModeEntered() {
    browse_->beginBrowsing();
    if (auto gateway = viewGateway_.lock())
        gateway->showOverlays();
}

void QRVNRCMidiUI::rcModeLeft() {
    if (auto gateway = viewGateway_.lock())
        gateway->hideOverlays();
}

void QRVNRCMidiUI::collectionsAdded(const std::vector<QRVNRCCollectionIdRef>& ids) {
    auto state = state_.lock();
    auto gateway = viewGateway_.lock();
    if (!state || !gateway)
        return;
    for (const auto& id : ids) {
        // The query and the click handler are built on weak pointers, so an overlay holding them
        // keeps neither the overlay state nor this object alive.
        gateway->overlayAddForCollection(
            id, QRVNRCMidiCreateOverlayViewModelQuery(std::weak_ptr<const QRVNRCMidiOverlayState>(state->overlay()), id),
            QRVNRCMidiCreateOverlayClickHandler(std::weak_ptr<QRVNRCMidiOverlayController>(shared_from_this()), id),
            state->overlay()->notifier());
    }
}

void QRVNRCMidiUI::overlayForCollectionWasSelected(const QRVNRCCollectionIdRef& id) {
    // The collection is switched first, so the title refresh below already finds the new one.
    if (auto state = state_.lock())
        state->overlay()->browseCollection(id);
    if (auto gateway = viewGateway_.lock()) {
        gateway->popupBringToFront();
        gateway->popupRefreshTitle();
    }
}

void QRVNRCMidiUI::popupDidPressDelete() {
    auto state = state_.lock();
    if (!state || state->queryIsEditingMapping())
        return;
    state->deleteMappingAtSelectedAddress();
}

void QRVNRCMidiUI::beginEditingWithAddress(std::uint16_t address) {
    auto state = state_.lock();
    auto gateway = viewGateway_.lock();
    if (!state || !gateway)
        return;
    auto query = QRVNRCMidiCreateEditViewModelQuery(std::weak_ptr<const QRVNRCMidiEditState>(state), address);
    auto page = gateway->beginEditingWithAddress(address, std::move(query),
                                                 std::weak_ptr<QRVNRCMidiEditController>(shared_from_this()), controller_);
    // The page is registered before editing begins, so it can hear changes that beginEditing()
    // sets off.
    state->addTargetListener(std::move(page));
    state->beginEditing();
}

void QRVNRCMidiUI::editingBackButtonPressed() {
    if (auto state = state_.lock())
        state->finishEditing();
}

// Needs no check for an open editor, unlike popupDidPressDelete(), because the button belongs to
// the editor itself.
void QRVNRCMidiUI::editingRemoveButtonPressed() {
    if (auto state = state_.lock())
        state->deleteMappingAtSelectedAddress();
}

void QRVNRCMidiUI::editingRemoveDuplicatesPressed() {
    if (auto state = state_.lock())
        state->deleteDuplicatesForSelectedAddress();
}

// The old mapping is looked up by address, so it is removed before a new one is requested for that
// address. The steps are independent: an update that converts to no mapping still removes the old
// one.
void QRVNRCMidiUI::editingMappingEdited(const QRVNRCMidiEditViewUpdate& update) {
    deleteOldMappingFromEditingUpdate(update.address);
    createNewMappingFromEditingUpdate(update);
}

void QRVNRCMidiUI::deleteOldMappingFromEditingUpdate(std::uint16_t address) {
    auto state = state_.lock();
    if (!state)
        return;
    // Stores delete by mapping id, hence the lookup. An address without a mapping is left alone.
    if (const auto mapping = state->mappings()->queryMappingForAddress(address))
        state->mappings()->deleteMapping(mapping->mappingId);
}

void QRVNRCMidiUI::createNewMappingFromEditingUpdate(const QRVNRCMidiEditViewUpdate& update) {
    auto state = state_.lock();
    if (!state)
        return;
    if (auto mapping = QRVNRCMidiMappingFromEditViewUpdate(update))
        state->mappings()->createMapping(*mapping);
}

void QRVNRCMidiUI::stoppedEditingMidiMapping() {
    if (auto gateway = viewGateway_.lock())
        gateway->finishEditing();
}
