/*
 * Bundles the values the editor can change with those that only steer its display, so that one
 * refresh replaces both together.
 */
#pragma once
// What the mapping editor shows for one address. Plain record.

#include "remote_ui/midi/QRVNRCMidiEditViewDuplicatesModel.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModelInput.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModelTransforms.h"

#include <optional>

struct QRVNRCMidiEditViewModel {
    std::uint16_t address = 0;
    QString title;
    bool mapped = false;
    // Empty means there is nothing to report; the page highlights the header's info only when this
    // is set.
    std::optional<QRVNRCMidiEditViewDuplicatesModel> duplicates;
    QRVNRCMidiEditViewModelInput input;
    QRVNRCMidiEditViewModelTransforms transforms;

    static QRVNRCMidiEditViewModel defaultViewModel() { return {}; }
};
