#pragma once
// The records a knob view hands to its scalar parameter, by value, on the main thread.

#include <cstdint>

// One step of a knob drag. phase: 0 started, 1 moved, 2 ended (others are ignored).
struct HZXParamScalarDragEvent {
    std::uint8_t phase = 0;
    bool commandKeyHeld = false;
    double value = 0.0;
};

// A reset of the knob (double click).
struct HZXParamScalarResetCommand {
    bool commandKeyHeld = false;
};
