/*
 * Read side of the MIDI state for a row, keyed by a 16-bit address. Listener callbacks carry no
 * data, so whoever registers has to query again after each one.
 */
#pragma once
// What a target row reads. GUI thread.

#include "remote_ui/midi/QRVNRCMidiTargetListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

#include <QString>

#include <cstdint>
#include <optional>

class QRVNRCMidiTargetState {
public:
    virtual ~QRVNRCMidiTargetState() = default;
    virtual bool queryAddressIsSelected(std::uint16_t address) const = 0;
    virtual std::optional<QString> queryDisplayNameForAddress(std::uint16_t address) const = 0;
    virtual bool queryAddressIsMapped(std::uint16_t address) const = 0;
    // 0 number (knob), 1 gate (button); 1 for an unknown address.
    virtual std::uint8_t queryCapabilitiesForAddress(std::uint16_t address) const = 0;
    // An empty optional is not the same as an empty string, so check it before using the text.
    virtual std::optional<QString> queryMappingShortDescriptionForAddress(std::uint16_t address) const = 0;
    virtual bool queryMappingIsDuplicateForAddress(std::uint16_t address) const = 0;
    virtual void addTargetListener(QRVNRCWeakRef<QRVNRCMidiTargetListener> listener) = 0;
};
