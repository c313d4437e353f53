#pragma once
// One MIDI source in the browse page's filter; `isSelected`: allowed. Plain record.

#include <QString>

#include <cstdint>

struct QRVNRCMidiFilterSource {
    QString name;
    std::int32_t endpointId = 0;
    bool isSelected = false;
    friend bool operator==(const QRVNRCMidiFilterSource&, const QRVNRCMidiFilterSource&) = default;
};
