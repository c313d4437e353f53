#pragma once
// One row of the MIDI source list: an endpoint the engine reported, whether the user allowed it as a
// source, and whether it sends MIDI at all. Plain record.

#include <QString>

#include <cstdint>

struct QRVNRCMidiEndpoint {
    QString name;
    std::int32_t endpointId = 0;
    bool isEnabled = false;
    bool isSource = false;
};
