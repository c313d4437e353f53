#pragma once
// What the mapping editor hands back after a change. Plain record.

#include "remote_ui/midi/QRVNRCMidiEditViewModelInput.h"
#include "remote_ui/midi/QRVNRCMidiEditViewModelTransforms.h"

#include <optional>

struct QRVNRCMidiEditViewUpdate {
    std::uint16_t address = 0;
    QRVNRCMidiEditViewModelInput input;
    std::optional<QRVNRCMidiEditViewModelTransforms> transforms;

    static QRVNRCMidiEditViewUpdate defaultUpdate() { return {}; }
};
