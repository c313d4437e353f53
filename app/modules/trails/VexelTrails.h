#pragma once
// Trails: mixes each frame with its own previous output, so moving light leaves a decaying trace. The
// "Trails" knob goes through 1 - (1 - x)^3 to the filter's feedback amount. At 0 the input passes with
// no pass of its own (its output a choice between the input passed through and the filter) and the trace
// starts over from the input when the knob leaves 0. Its knob view sits inside the transform module's
// knob view. Static and per-frame hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

class KXChoice;
class KXSelect;
class QRVNMapping;
class VexelFilterPassThrough;
class VexelFilterTrails;

class VexelTrails : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("Trails"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void addViewsToContainer(QWidget* container) override;
    void setup() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;

    const std::shared_ptr<VexelFilterTrails>& filter() const { return filter_; }
    const std::shared_ptr<QRVNMapping>& mapping() const { return mapping_; }
    // The output: the input (passed through) while the knob is at 0, the filter above it.
    const std::shared_ptr<KXSelect>& out() const { return out_; }

private:
    enum : size_t { Passing, Trailing };
    std::shared_ptr<VexelFilterTrails> filter_;
    std::shared_ptr<VexelFilterPassThrough> passing_;
    std::shared_ptr<KXChoice> trailing_;
    std::shared_ptr<KXSelect> out_;
    std::shared_ptr<QRVNMapping> mapping_;
};
