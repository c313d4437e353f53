/*
 * Turns vertical drag distance into a knob value. The setters keep two derived things current, the
 * dead-zone curve and the default snap values, each rebuilt when one of its inputs changes. A drag
 * event passes through valueForDrag: re-anchor if the modifiers changed, scale the distance, bring
 * the result into the range, then snap it, leave it raw or send it through the curve. The caller
 * must anchor the drag at its start and store each answer itself.
 */
#include "widgets/knob/QRVNKnobDragRules.h"

#include "foundation/utils/QRVNGeometry.h"
#include "foundation/utils/QRVNNumeric.h"

#include <cmath>

QRVNKnobDragRules::QRVNKnobDragRules() {
    // deadZoneMapping() dereferences the pointer unchecked, so the curve has to exist from
    // construction on.
    updateDeadZoneMapping();
    updateDefaultSnapValues();
}

void QRVNKnobDragRules::setMinValue(double value) {
    minValue_ = value;
    updateDeadZoneMapping();
    updateDefaultSnapValues();
}

void QRVNKnobDragRules::setMaxValue(double value) {
    maxValue_ = value;
    updateDeadZoneMapping();
    updateDefaultSnapValues();
}

void QRVNKnobDragRules::setDefaultValue(double value) {
    defaultValue_ = value;
    updateDefaultSnapValues();
}

void QRVNKnobDragRules::setDeadZones(std::set<double> positions) {
    deadZones_ = std::move(positions);
    updateDeadZoneMapping();
    updateDefaultSnapValues();
}

void QRVNKnobDragRules::setDeadZoneWidth(double width) {
    deadZoneWidth_ = width;
    updateDeadZoneMapping();
}

void QRVNKnobDragRules::updateDeadZoneMapping() {
    auto mapping = QRVNMapping::mapping();
    mapping->addSegmentWithStartX(minValue_, minValue_, maxValue_, maxValue_, QRVNMappingFunctionLinear);
    const std::vector<double> positions(deadZones_.begin(), deadZones_.end());
    // The width is a fraction of the span: a range of -12 to 12 with 0.1 gives zones 2.4 units
    // wide.
    mapping->addDeadZonesAtPositions(positions, std::abs(maxValue_ - minValue_) * deadZoneWidth_);
    deadZoneMapping_ = std::move(mapping);
}

void QRVNKnobDragRules::updateDefaultSnapValues() {
    std::set<double> values{minValue_, maxValue_};
    if (!deadZones_.empty())
        values.insert(deadZones_.begin(), deadZones_.end());
    else
        values.insert(defaultValue_);
    // The set merges equal values, so the initial range 0 to 1 with default 0 yields just {0, 1}.
    defaultSnapValues_ = std::move(values);
}

double QRVNKnobDragRules::valueInRange(double u) const {
    if (!wrapping_)
        return clamp(u, minValue_, maxValue_);
    const double r = maxValue_ - minValue_;
    if (r == 0)
        return minValue_;   // fmod by a zero span would answer not-a-number
    double w = u - minValue_;
    // fmod keeps the sign of its first argument, so offsets below the minimum are mirrored: in 0
    // to 1, -0.25 becomes 0.75. For -1 this gives the full span 1, which the fmod below folds back
    // to 0.
    if (w < 0)
        w = r - std::fmod(-w, r);
    return minValue_ + std::fmod(w, r);
}

double QRVNKnobDragRules::valueForDrag(QRVNKnobPoint location, bool shift, bool control, double value) {
    if (shift != oldShiftDown_ || control != oldControlDown_)
        storeCurrentValueAndDragStartLocation(location, value);
    // k is the drag distance for the whole range: with the initial settings 120 points, 1200 with
    // Control, 12000 with Control and Shift. From an anchor value of 0.5, 30 points up give 0.5 +
    // 30 / 120 = 0.75, or 0.525 with Control.
    double k = pointsPerRotation_;
    if (control)
        k *= shift ? controlSlowFactor_ * controlSlowFactor_ : controlSlowFactor_;
    k *= turns_;
    const double u = dragStart_.value + std::abs(maxValue_ - minValue_) * (location.y - dragStart_.location.y) / k;
    const double v = valueInRange(u);
    double result;
    // Snapped and flattened results do not move the anchor; otherwise small moves would be
    // swallowed and the drag could never leave a snap value or dead zone.
    if (shift && !control) {
        const std::vector<double> snaps(snapValues().begin(), snapValues().end());
        result = QRVNNearestNumberInEnumerable(snaps, v);
    } else if (control) {
        result = v;
    } else {
        result = deadZoneMapping_->valueAtPosition(v);
    }
    oldShiftDown_ = shift;
    oldControlDown_ = control;
    return result;
}
