#pragma once
// The input as the mapping editor edits it. Type 0 to 3 (none, control change, note to gate, pitch bend),
// channel 1-based, the note as index into the note names (0 to 11) and octave (0 to 10). Plain record.

#include <cstdint>

struct QRVNRCMidiEditViewModelInput {
    std::uint8_t inputType = 0;
    std::uint8_t channel = 1;
    std::uint8_t controller = 0;
    std::uint8_t noteIndex = 0;
    std::uint8_t octave = 0;

    static QRVNRCMidiEditViewModelInput defaultViewModel() { return {}; }
    friend bool operator==(const QRVNRCMidiEditViewModelInput&, const QRVNRCMidiEditViewModelInput&) = default;
};
