#pragma once
// The camera module ("Camera"): one image output, "compositeOut", fed by one video source chosen in
// the titled picker on its front panel (a camera or another program's video source). Stored params
// "selectedID", "selectedName", "selectedType"; this machine's keys "HZXVideoInputStateselectedID",
// "...Name", "...Type". Modules stored before the type param existed are upgraded. No knobs, no
// filters. Threads as its base says.
#include "app/modules/video_in/VexelVideoSourceModule.h"

class VexelVideoIn : public VexelVideoSourceModule {
public:
    QString displayName() const override { return QStringLiteral("Camera"); }
    // View 0 (front panel) 215 by 62, every other view 150 by 130.
    QSize frameSizeForViewNumber(int viewNumber) const override;

    // Version 1 or lower: a stored "selectedID" of "none" becomes no identifier. Version 2 or lower:
    // a stored "selectedType" is added, 1 (camera) when the module stored a "selectedID", else 0.
    void upgradeModuleToPatchVersion(std::int32_t currentVersion) override;
    void setup() override;
    void positionControlsInViewNumber(int viewNumber) override;

    const Source& source() const { return sources().front(); }
};
