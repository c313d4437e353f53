#pragma once
// The external-connections module ("External Connections"): two image outputs, "port1" ("Aux In A")
// and "port2" ("Aux In B"), each fed by its own video source chosen in a narrow picker beside its
// jack on the patch panel. Each source keeps its own params ("selectedIDInput1", ...) and this
// machine's keys ("HZXVideoInputStateselectedIDInput1", ...). No knobs, no filters, no upgrade (the
// module exists from patch version 4 on). Threads as its base says.
#include "app/modules/video_in/VexelVideoSourceModule.h"

class VexelExternalConnections : public VexelVideoSourceModule {
public:
    QString displayName() const override { return QStringLiteral("External Connections"); }
    // View 0 is empty (0 by 0), every other view 326 by 130.
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void setup() override;
    void positionControlsInViewNumber(int viewNumber) override;

    const Source& source1() const { return sources()[0]; }
    const Source& source2() const { return sources()[1]; }
};
