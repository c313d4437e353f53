#pragma once
// The main output module ("mainOut"): its "compositeOut" port is where the renderer pulls every frame,
// and it carries exactly the image that arrives at "compositeIn" in the same frame (the "Copy" port,
// normalled to oscillator A's modulation input, closes the feedback loop the engine serves from the
// previous frame). No filter, no params. Hooks as in the module base.
#include "app/modules/base/VexelModuleController.h"

class VexelOutput : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("Master"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void setPerFrameParameters(double time) override;
};
