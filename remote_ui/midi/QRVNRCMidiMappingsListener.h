#pragma once
// Hears that the mappings of an address changed (one was created or deleted there). GUI thread.

#include <cstdint>

class QRVNRCMidiMappingsListener {
public:
    virtual ~QRVNRCMidiMappingsListener() = default;
    virtual void mappingsUpdatedForAddress(std::uint16_t address) = 0;
};
