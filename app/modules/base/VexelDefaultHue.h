#pragma once
// What the patch template asks of a module that takes a default hue (the oscillators: 0, 1/3 and 2/3
// in the initial patch). Main thread, while the initial patch is built.
class VexelDefaultHue {
public:
    virtual ~VexelDefaultHue() = default;
    virtual void setDefaultHueValue(double hue) = 0;
};
