#pragma once
// The registration record of one target: what the engine bridge knows of a mappable thing on a control.
// Capabilities: 0 number (a knob target), 1 gate (a button target). Plain value; GUI thread.

#include <QString>

#include <cstdint>

struct QRVNRCStateTargetRegInfo {
    QString displayName;
    QString path;
    std::uint8_t capabilities = 0;
};
