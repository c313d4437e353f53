#pragma once
// A MIDI endpoint as the engine reports it. Plain record.

#include <QString>

#include <cstdint>

struct QRVNRCMidiEndpointInfo {
    QString name;
    std::int32_t endpointId = 0;
    bool isSource = false;   // it sends MIDI
};
