#pragma once
// The kaleidoscope module: folds its input into mirrored wedges. The "K. Scope" knob (0 to 16) holds
// the number of divisions in its integer part and an extra rotation in its fraction (fraction x 180
// degrees); at 0 the input passes with no GPU pass (its output a choice between the input and the fold). Remote control adds "coarse" (the count, keeping the
// rotation) and "fine" (the rotation, keeping the count) beside the knob's "set". Its knob view sits
// inside the transform module's knob view.
//
// Threads: setup and views on the main thread; static and per-frame hooks and the remote-control
// actions on the render queue; rendererDimensionsChanged on the render queue between frames.
#include "app/modules/base/VexelModuleController.h"

#include <vector>

class KXChoice;
class KXSelect;
class VexelFilterKaleidoscope;

class VexelKaleidoscope : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("K. Scope"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void addViewsToContainer(QWidget* container) override;
    void setup() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;
    void rendererDimensionsChanged(double width, double height) override;
    std::optional<double> extraLikelihoodToGenerateVariationsForProperty(const HZXProperty&) const override {
        return -0.2;
    }

    // The knob's value label: "<count> + <rotation>°" ("4 + 45°" for 4.25).
    static QString labelText(double value);
    // The remote-control actions on a current value (the payload x from 0 to 1).
    static double coarseValue(double current, double x);
    static double fineValue(double current, double x);
    // The knob's snap values, in order (52 entries).
    static std::vector<double> snapValues();

    const std::shared_ptr<VexelFilterKaleidoscope>& filterKScope() const { return filterKScope_; }
    double kScopeDivisions() const { return kScopeDivisions_; }
    bool centerNeedsUpdate() const { return centerNeedsUpdate_; }
    // The output: the input while the knob is at 0, the fold above it.
    const std::shared_ptr<KXSelect>& out() const { return out_; }

private:
    enum : size_t { Unfolded, Folded };
    void setupRemoteControlNodes(const std::shared_ptr<HZXParamScalarSnapshots>& param);

    bool centerNeedsUpdate_ = true;
    std::shared_ptr<VexelFilterKaleidoscope> filterKScope_;
    std::shared_ptr<KXChoice> folding_;
    std::shared_ptr<KXSelect> out_;
    double kScopeDivisions_ = 0.0;
};
