#pragma once
// The two look-and-feel choices the application may replace, as the runtime reads them: the knob class
// that knob views instantiate and the base button theme that choice rows copy. The rack interface's theme
// (HZXTheme) is the one place that sets them. Main thread.

#include <functional>
#include <memory>

class QRVNButtonTheme;
class QRVNKnob;

// Makes a new knob widget of the chosen class, without a parent. Empty: the widget library's own knob.
using HZXKnobClass = std::function<QRVNKnob*()>;

class HZXControlViewLook {
public:
    static const HZXKnobClass& knobClass();
    static void setKnobClass(HZXKnobClass knobClass);

    // The shared base button theme: a new rounded theme until one is set. Callers copy it to change it.
    static std::shared_ptr<QRVNButtonTheme> buttonBaseTheme();
    static void setButtonBaseTheme(std::shared_ptr<QRVNButtonTheme> theme);
};
