#pragma once
// Splits an image into its red, green and blue parts, each an image of its own ("rOut", "gOut",
// "bOut"), through three component separators made once in setup. In the initial patch it feeds the
// three oscillators' camera inputs from the video input. Hooks as in the module base.
#include "app/modules/base/VexelModuleController.h"

class HZXFilterComponentSeparator;

class VexelRGBSplitter : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("RGB Splitter"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void setPerFrameParameters(double time) override;

    const std::shared_ptr<HZXFilterComponentSeparator>& filterRSeparator() const { return filterRSeparator_; }
    const std::shared_ptr<HZXFilterComponentSeparator>& filterGSeparator() const { return filterGSeparator_; }
    const std::shared_ptr<HZXFilterComponentSeparator>& filterBSeparator() const { return filterBSeparator_; }

private:
    std::shared_ptr<HZXFilterComponentSeparator> filterRSeparator_;
    std::shared_ptr<HZXFilterComponentSeparator> filterGSeparator_;
    std::shared_ptr<HZXFilterComponentSeparator> filterBSeparator_;
};
