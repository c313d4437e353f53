#pragma once
// The MIDI source filter: the sources, or a message when there are none. Plain record.

#include "remote_ui/midi/QRVNRCMidiFilterSource.h"

#include <optional>
#include <vector>

struct QRVNRCMidiFilterViewModel {
    std::optional<QString> noSourcesMessage;
    std::optional<std::vector<QRVNRCMidiFilterSource>> sources;
};
