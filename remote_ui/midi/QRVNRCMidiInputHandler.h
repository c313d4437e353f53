#pragma once
// The MIDI input of a mapping: a control-change controller, a note used as a gate, or a channel's pitch
// bend. Channels are 1-based (1 to 16) here and in every text; the dictionary form holds them 0-based.
// Immutable once made; GUI thread.

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <memory>

// Input kinds; the same numbers tag the editor's input-type picker. 0 is the editor's "no mapping".
inline constexpr std::uint8_t QRVNRCMidiInputTypeNone = 0;
inline constexpr std::uint8_t QRVNRCMidiInputTypeCC = 1;
inline constexpr std::uint8_t QRVNRCMidiInputTypeNTG = 2;
inline constexpr std::uint8_t QRVNRCMidiInputTypePB = 3;

class QRVNRCMidiInputHandler {
public:
    virtual ~QRVNRCMidiInputHandler() = default;
    // The short caption on the overlay ("1/74").
    virtual QString overlayDescription() const = 0;
    // The text of the target row and the editor ("CC: 1/74").
    virtual QString shortDescription() const = 0;
    // The input's own dictionary, channel 0-based.
    virtual nlohmann::json intoDictionary() const = 0;
    virtual std::uint8_t inputType() const = 0;
    // Same kind, same channel and the same controller or note; none is never equal.
    virtual bool isEqualToInput(const QRVNRCMidiInputHandler* other) const = 0;
};

using QRVNRCMidiInputRef = std::shared_ptr<const QRVNRCMidiInputHandler>;
