#pragma once
// The knob view a scalar parameter builds: shows the values the parameter presents and, when linked to a
// parameter, sends it the knob's drags and resets. The rack interface supplies the real view by installing
// a maker; until one is installed controlWithViewOptions gives none. Main thread.

#include "engine/model/runtime/views/HZXControlKnobViewOptions.h"
#include "engine/model/runtime/views/HZXControlView.h"

#include <functional>
#include <memory>

class HZXParamScalar;

// A view that shows a scalar parameter's value.
class HZXParamScalarPresenter {
public:
    virtual ~HZXParamScalarPresenter() = default;
    virtual void valueUpdated(double value, HZXParamScalar& param) = 0;
};

class HZXControlKnobView : public HZXControlView, public HZXParamScalarPresenter {
public:
    using Maker = std::function<HZXControlKnobView*(const HZXControlKnobViewOptions&)>;

    explicit HZXControlKnobView(QWidget* parent = nullptr) : HZXControlView(parent) {}

    // A new knob view built from the options by the installed maker, or none.
    static HZXControlKnobView* controlWithViewOptions(const HZXControlKnobViewOptions& options);
    static void setMaker(Maker maker);

    // The parameter that receives the knob's drags and resets; weak.
    virtual void setParam(const std::weak_ptr<HZXParamScalar>& param) = 0;
    // Shows the value label and hides it 0.8 s later.
    virtual void showValueLabelWithAutohide() = 0;
    // The hosted knob control (it takes setEnabled).
    virtual QWidget* knob() = 0;
};
