#pragma once
// The snapshot pad's view as the pad drives it (the rack interface's pad view implements it): the handle
// position in pad coordinates, the disabled look until a snapshot exists, and the save LEDs. Main thread.
#include <cstdint>

class HZXSnapshotPadDisplay {
public:
    virtual ~HZXSnapshotPadDisplay() = default;
    virtual void setXValue(double x) = 0;
    virtual void setYValue(double y) = 0;
    virtual void setDisabled(bool disabled) = 0;
    virtual void flashLEDForRecording(std::uint8_t slot) = 0;
};
