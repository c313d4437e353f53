#pragma once
// The transforms as the editor edits them: the translation (0 none, 1 gate to number, 2 number to gate)
// and the destination range, if any. Plain record.

#include "remote_ui/midi/QRVNRCMidiEditViewModelTransformDest.h"

#include <cstdint>
#include <optional>

inline constexpr std::uint8_t QRVNRCMidiTranslationNone = 0;
inline constexpr std::uint8_t QRVNRCMidiTranslationGateToNumber = 1;
inline constexpr std::uint8_t QRVNRCMidiTranslationNumberToGate = 2;

struct QRVNRCMidiEditViewModelTransforms {
    std::uint8_t translationTransform = QRVNRCMidiTranslationNone;
    std::optional<QRVNRCMidiEditViewModelTransformDest> destinationTransform;

    static QRVNRCMidiEditViewModelTransforms defaultViewModel() { return {}; }
    friend bool operator==(const QRVNRCMidiEditViewModelTransforms&, const QRVNRCMidiEditViewModelTransforms&) = default;
};
