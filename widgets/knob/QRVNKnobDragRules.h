#pragma once
// How a knob's value follows a vertical drag, without any widget: the range and shaping settings (dead
// zones, snap values, turns, drag distance per turn, the Control slow-down, wrapping), the dead-zone curve
// and snap values derived from them, and the anchor of the current drag. The value is always the anchor's
// value plus the range times the distance moved from the anchor's location, so a modifier change re-anchors
// and the value continues from where it is instead of jumping. The knob owns one and feeds it its mouse
// events in its own coordinates (y growing upward). GUI thread (plain object).

#include "foundation/mapping/QRVNMapping.h"
#include "widgets/knob/QRVNKnobGeometry.h"

#include <memory>
#include <optional>
#include <set>
#include <vector>

// Where the current drag is anchored and the knob's value at that moment.
struct QRVNKnobDragPosition {
    QRVNKnobPoint location;
    double value = 0;
};

class QRVNKnobDragRules {
public:
    QRVNKnobDragRules();

    // Range start and end (0 and 1 unless set); the derived curve and snap values follow.
    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    // Value of a reset (0 unless set); a snap value while there are no dead zones.
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value);
    // Positions, in value units, that get a flat zone (none unless set).
    const std::set<double>& deadZones() const { return deadZones_; }
    void setDeadZones(std::set<double> positions);
    // Width of each dead zone as a fraction of |max - min|; 0.1 unless set.
    double deadZoneWidth() const { return deadZoneWidth_; }
    void setDeadZoneWidth(double width);
    // The user's snap values; none gives back the derived ones: {min, max} and the dead-zone positions when
    // there are any, else {min, max, default}.
    void setSnapValues(std::optional<std::set<double>> values) { userSnapValues_ = std::move(values); }
    const std::set<double>& snapValues() const { return userSnapValues_ ? *userSnapValues_ : defaultSnapValues_; }
    const std::set<double>& defaultSnapValues() const { return defaultSnapValues_; }
    const std::optional<std::set<double>>& userSnapValues() const { return userSnapValues_; }

    // Dial turns for the whole range; 1 unless set.
    double turns() const { return turns_; }
    void setTurns(double turns) { turns_ = turns; }
    // Vertical drag distance for one turn, points; 120 unless set.
    double pointsPerRotation() const { return pointsPerRotation_; }
    void setPointsPerRotation(double points) { pointsPerRotation_ = points; }
    // How much slower Control drags (squared with Control and Shift); 10 unless set.
    double controlSlowFactor() const { return controlSlowFactor_; }
    void setControlSlowFactor(double factor) { controlSlowFactor_ = factor; }
    // Dragging past an end continues from the other end; off unless set.
    bool isWrapping() const { return wrapping_; }
    void setWrapping(bool wrapping) { wrapping_ = wrapping; }

    // Anchors the drag at the location and value.
    void storeCurrentValueAndDragStartLocation(QRVNKnobPoint location, double value) { dragStart_ = {location, value}; }
    const QRVNKnobDragPosition& dragStart() const { return dragStart_; }
    bool oldShiftDown() const { return oldShiftDown_; }
    bool oldControlDown() const { return oldControlDown_; }

    // One drag event at the location with the modifiers; `value` is the knob's current value. Answers the
    // value the knob takes: with Shift alone the nearest snap value, with Control (with or without Shift)
    // the raw value, with neither the dead-zone curve's value. A modifier state that differs from the last
    // event's (also the last event of the previous drag) re-anchors first.
    double valueForDrag(QRVNKnobPoint location, bool shift, bool control, double value);
    // u brought into the range: wrapped into [min, max) when wrapping, else clamped. A wrapping range of
    // zero span answers its minimum.
    double valueInRange(double u) const;

    // Rebuilds the dead-zone curve: the identity over the range, flat over each dead zone.
    void updateDeadZoneMapping();
    void updateDefaultSnapValues();
    const QRVNMapping& deadZoneMapping() const { return *deadZoneMapping_; }

private:
    double minValue_ = 0;
    double maxValue_ = 1;
    double defaultValue_ = 0;
    std::set<double> deadZones_;
    double deadZoneWidth_ = 0.1;
    std::optional<std::set<double>> userSnapValues_;
    std::set<double> defaultSnapValues_;
    double turns_ = 1;
    double pointsPerRotation_ = 120;
    double controlSlowFactor_ = 10;
    bool wrapping_ = false;
    std::shared_ptr<QRVNMapping> deadZoneMapping_;
    QRVNKnobDragPosition dragStart_;
    bool oldShiftDown_ = false;
    bool oldControlDown_ = false;
};
