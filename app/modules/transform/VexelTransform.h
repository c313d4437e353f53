#pragma once
// The transform module: rotates, scales and shifts its input about the frame's centre. Four knobs
// (rotation in degrees, scale, offsets as fractions of the frame through 4x^3 for fine control near the
// centre), each swung by a control input when one is connected. At all defaults the input passes with
// no GPU pass (the output is a choice between the input and the filter); the matrix is rebuilt only when an effective value or the renderer size changes.
//
// Threads: setup and views on the main thread; the per-frame hook on the render queue;
// rendererDimensionsChanged on the render queue between frames.
#include "app/modules/base/VexelModuleController.h"
#include "platform/kestrix/KXAffineTransform.h"

#include <vector>

class KXChoice;
class KXFilterTransform;
class KXSelect;
class QRVNMapping;

class VexelTransform : public VexelModuleController {
public:
    // The values a matrix is built from.
    struct Effective {
        double offsetX = 0, offsetY = 0, scale = 1, angle = 0;
        friend bool operator==(const Effective&, const Effective&) = default;
    };
    // The knob values with the control inputs (none: not connected) applied.
    static Effective effectiveValues(double angle, double scale, double offsetX, double offsetY,
                                     std::optional<double> angleIn, std::optional<double> scaleIn,
                                     std::optional<double> offsetXIn, std::optional<double> offsetYIn);
    // The picture's map for a w by h frame: a point p goes to c + R(-angle) (scale (p - c + (w offsetX,
    // h offsetY))), c the frame's centre, R counter-clockwise in y-up pixels.
    static KXAffineTransform matrixFor(const Effective& values, double width, double height);
    // The knob's snap values, in order (42 for the angle, 8 for the scale, 5 for the offsets).
    static std::vector<double> angleSnapValues();
    static std::vector<double> scaleSnapValues();
    static std::vector<double> offsetSnapValues();

    QString displayName() const override { return QStringLiteral("Transform"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void setPerFrameParameters(double time) override;
    void rendererDimensionsChanged(double width, double height) override;
    std::optional<double> extraLikelihoodToGenerateVariationsForProperty(const HZXProperty&) const override {
        return -0.3;
    }

    bool transformNeedsUpdate() const { return transformNeedsUpdate_; }
    const std::shared_ptr<KXFilterTransform>& filterTransform() const { return filterTransform_; }
    // The output: the input at all defaults, the filter otherwise.
    const std::shared_ptr<KXSelect>& out() const { return out_; }
    const KXAffineTransform& transform() const { return transform_; }
    const Effective& storedValues() const { return stored_; }
    const std::shared_ptr<QRVNMapping>& offsetMapping() const { return offsetMapping_; }

private:
    enum : size_t { AsItIs, Moved };
    std::optional<double> connectedControl(const QString& port) const;

    bool transformNeedsUpdate_ = true;
    std::shared_ptr<KXFilterTransform> filterTransform_;
    std::shared_ptr<KXChoice> moving_;
    std::shared_ptr<KXSelect> out_;
    KXAffineTransform transform_;
    Effective stored_;
    std::shared_ptr<QRVNMapping> offsetMapping_;
};
