/*
 * Stateless conversions that move an out-of-range value to the nearest allowed one without telling
 * the caller.
 */
#include "remote_ui/midi/QRVNRCMidiValues.h"

#include <algorithm>
#include <cmath>

std::uint8_t QRVNRCMidiClampChannel(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 1, 16));
}

std::uint8_t QRVNRCMidiClampCC(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127));
}

double QRVNRCMidiClampPercent(double value) {
    // Comparisons with NaN are false, so std::clamp would let it through.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 100.0);
}

std::uint8_t QRVNRCMidiNoteIndexFromNoteNumber(std::uint8_t note) {
    return static_cast<std::uint8_t>(std::min<int>(note, 127) % 12);
}

std::uint8_t QRVNRCMidiOctaveFromNoteNumber(std::uint8_t note) {
    return static_cast<std::uint8_t>(std::min<int>(note, 127) / 12);
}

// Reverses the two functions above: note 61 splits into index 1 and octave 5, and 1 + 12 * 5 is 61
// again. Index 11 in octave 10 gives 131, cut to 127.
std::uint8_t QRVNRCMidiNoteNumberFromComponents(std::uint8_t noteIndex, std::uint8_t octave) {
    const std::int32_t sum = std::int32_t(noteIndex) + 12 * std::int32_t(octave);
    return static_cast<std::uint8_t>(std::min<std::int32_t>(sum, 127));
}

std::uint8_t QRVNRCMidiChannelFromDictionaryValue(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 15) + 1);
}
