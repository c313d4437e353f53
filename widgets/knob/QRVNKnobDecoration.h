#pragma once
// Something drawn around a knob under its body (graduation marks, say), in the knob's decoration order.
// Painter coordinates are the knob's widget coordinates (y down); the dial angle is in the knob's own
// coordinates (y up). GUI thread.

class QPainter;
class QRVNKnob;

class QRVNKnobDecoration {
public:
    virtual ~QRVNKnobDecoration() = default;
    virtual void drawForKnob(QRVNKnob* knob, QPainter& painter, double dialRadians) = 0;
};
