#pragma once
// A view that shows one number (a knob's value label). Main thread.

class HZXScalarView {
public:
    virtual ~HZXScalarView() = default;
    virtual void setScalarValue(double value) = 0;
};
