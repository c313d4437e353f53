#pragma once
// Between a mapping and the editor's records. Stateless.

#include "remote_ui/midi/QRVNRCMidiEditViewModelInput.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModelTransforms.h"
#include "remote_ui/midi/QRVNRCMidiEditViewUpdate.h"
#include "remote_ui/midi/QRVNRCMidiMapping.h"

#include <optional>

// A new mapping (id 0) on the update's address, or none for input type 0. Transforms: a threshold (0.5)
// for translation 2 or a gate-to-number for 1, then a range when the update has a destination.
std::optional<QRVNRCMidiMapping> QRVNRCMidiMappingFromEditViewUpdate(const QRVNRCMidiEditViewUpdate& update);
// The default record (type 0, channel 1) filled from the mapping's input, if any.
QRVNRCMidiEditViewModelInput QRVNRCMidiEditViewModelInputFromMapping(const QRVNRCMidiMapping* mapping);
// Translation from the first transform, destination from the last when it is a range.
QRVNRCMidiEditViewModelTransforms QRVNRCMidiEditViewModelTransformFromMapping(const QRVNRCMidiMapping* mapping);
