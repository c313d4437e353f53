#pragma once
// The small value functions of the mapping editor's rows: clamps and note numbers from note and octave.
// Stateless.

#include <cstdint>

// 1..16.
std::uint8_t QRVNRCMidiClampChannel(std::int64_t value);
// 0..127.
std::uint8_t QRVNRCMidiClampCC(std::int64_t value);
// 0..100; NaN gives 0.
double QRVNRCMidiClampPercent(double value);
// min(note, 127) mod 12.
std::uint8_t QRVNRCMidiNoteIndexFromNoteNumber(std::uint8_t note);
// floor(min(note, 127) / 12), 0 to 10.
std::uint8_t QRVNRCMidiOctaveFromNoteNumber(std::uint8_t note);
// min(index + 12 * octave, 127), summed without overflow.
std::uint8_t QRVNRCMidiNoteNumberFromComponents(std::uint8_t noteIndex, std::uint8_t octave);

// Reading the 0-based channel of the dictionary form: clamped to 0..15, then made 1-based (1..16).
std::uint8_t QRVNRCMidiChannelFromDictionaryValue(std::int64_t value);
