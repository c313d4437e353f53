#pragma once
// The oscillator's frequency knob: a coarse outer ring with a fine inner knob sharing one value. The ring
// covers the range in one turn; the inner knob, an 80-point knob in the middle, in seven. Dragging the
// inner knob sets the ring's value and reports the ring (holding the inner knob's Command flag) to the
// ring's delegate, so the control view only ever sees the ring; a value set on the ring reaches the inner
// knob. Neither shows graduation marks. GUI thread.
//
// It derives from the application's knob, so it lives beside it; the oscillator uses it once the
// application's theme is set up.
#include "app/look/VexelKnob.h"
#include "widgets/knob/QRVNKnobDelegate.h"

#include <QObject>
#include <QPointer>

class VexelFreqKnob : public VexelKnob, public QRVNKnobDelegate {
    Q_OBJECT
public:
    static constexpr double kOuterRadius = 48.4;
    static constexpr double kInnerRadius = 30.8;
    static constexpr int kInnerSide = 80;

    explicit VexelFreqKnob(QWidget* parent = nullptr);

    // The knob defaults, then the ring's radius.
    void setItemPropertiesToDefault(QRVNKnob* knob) override;
    VexelKnob* inner() const { return inner_; }

    // Passed on to the inner knob after the ring's own.
    void setMinValue(double value) override;
    void setMaxValue(double value) override;
    void setDefaultValue(double value) override;
    void setPointsPerRotation(double points) override;
    void setPrerenderResolution(std::uint64_t resolution) override;
    void setSnapValues(std::optional<std::set<double>> values) override;
    void setValue(double value) override;

    // The inner knob's delegate operations: its Command flag to the ring, then the ring's delegate.
    void dragStartedForKnob(QRVNKnob* knob) override;
    void dragMovedForKnob(QRVNKnob* knob) override;
    void dragEndedForKnob(QRVNKnob* knob) override;
    void valueResetForKnob(QRVNKnob* knob) override;

    // The inner knob's action: the ring takes its value (redrawn, firing the ring's own action).
    Q_INVOKABLE void handleInnerKnobTwist(QObject* knob);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreInner();
    QPointer<VexelKnob> inner_;
};
