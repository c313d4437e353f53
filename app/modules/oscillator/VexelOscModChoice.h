#pragma once
// The oscillator's choice buttons: the modulation destination (Phase, Key, Hue) and the source (Osc,
// Camera), each a cycling choice button whose states show small drawn icons, the first state in the
// choice theme and the others in its lighter variant. The view is a container the remote-control overlay
// targets. GUI thread for the views.
#include "engine/model/runtime/properties/HZXParamChoice.h"

class QRVNChoiceButton;

class VexelOscModChoice : public HZXParamChoice {
public:
    QWidget* createView() override;

protected:
    // The choice button in a container, bound to the parameter and targeted by the overlay.
    QWidget* containerFor(QRVNChoiceButton* button);
};

class VexelOscSourceChoice : public VexelOscModChoice {
public:
    QWidget* createView() override;
};
