#pragma once
// Puts a knob on the screen: drawn live, from prerendered variants or as the contents of the knob's layer.
// drawForKnob runs from the knob's paint event; when needsExplicitLayerForKnob answers true it is the
// knob's layer update and sets the knob's layer contents, which the knob then shows. GUI thread.

class QPainter;
class QRVNKnob;

class QRVNKnobDrawStrategy {
public:
    virtual ~QRVNKnobDrawStrategy() = default;
    virtual void drawForKnob(QRVNKnob* knob, QPainter& painter) = 0;
    virtual bool needsExplicitLayerForKnob(QRVNKnob* knob) = 0;
};
