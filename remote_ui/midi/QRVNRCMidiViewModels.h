#pragma once
// The view models of the MIDI pages computed from the state, and the blocks that compute them on demand.
// Texts are the ones the user reads in the rows, the overlays and the editor. GUI thread.

#include "remote_ui/midi/QRVNRCMidiControllers.h"
#include "remote_ui/midi/QRVNRCMidiEditState.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsState.h"
#include "remote_ui/midi/QRVNRCMidiOverlayState.h"
#include "remote_ui/midi/QRVNRCMidiQueries.h"

#include <memory>
#include <optional>
#include <vector>

QRVNRCMidiTargetViewModel QRVNRCMidiTargetQueryViewModel(const QRVNRCMidiTargetState* state, std::uint16_t address);
QRVNRCMidiFilterViewModel QRVNRCMidiFilterQueryViewModel(const QRVNRCMidiEndpointsState* state);
QRVNRCMidiOverlayViewModel QRVNRCMidiOverlayQueryViewModel(const QRVNRCMidiOverlayState* state, const QRVNRCCollectionIdRef& id);
// The inputs' overlay descriptions joined by ", "; none for none or no mappings.
std::optional<QString> QRVNRCMidiOverlayCaptionForMappings(const std::optional<std::vector<QRVNRCMidiMappingRef>>& mappings);
QRVNRCMidiEditViewModel QRVNRCMidiEditQueryViewModel(const QRVNRCMidiEditState* state, std::uint16_t address);

QRVNRCMidiTargetViewModelQuery QRVNRCMidiCreateTargetViewModelQuery(std::weak_ptr<const QRVNRCMidiTargetState> state, std::uint16_t address);
QRVNRCMidiClickHandler QRVNRCMidiCreateTargetViewClickHandler(std::weak_ptr<QRVNRCMidiTargetController> interactor, std::uint16_t address);
QRVNRCMidiFilterViewModelQuery QRVNRCMidiCreateFilterViewModelQuery(std::weak_ptr<const QRVNRCMidiEndpointsState> state);
QRVNRCMidiOverlayViewModelQuery QRVNRCMidiCreateOverlayViewModelQuery(std::weak_ptr<const QRVNRCMidiOverlayState> state,
                                                                      QRVNRCCollectionIdRef id);
QRVNRCMidiClickHandler QRVNRCMidiCreateOverlayClickHandler(std::weak_ptr<QRVNRCMidiOverlayController> controller,
                                                           QRVNRCCollectionIdRef id);
QRVNRCMidiEditViewModelQuery QRVNRCMidiCreateEditViewModelQuery(std::weak_ptr<const QRVNRCMidiEditState> state, std::uint16_t address);
