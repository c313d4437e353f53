#pragma once
// Joins a colour picker to its hue and saturation parameters and to their two-dimensional pair in the
// parameter core: the picker's gestures go to the pair (with the Command key state of the last event), the
// values the parameters present come back into the picker. It is the presenter of both parameters, and so
// a (never shown) child widget of the picker, living as long as it. Everything it links to is weak: a link
// that has gone receives nothing. Main thread.

#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/ui/HZXColorPickerController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class HZXColorPicker;
class HZXParamHueSat;
class HZXParamScalar;

class HZXColorPickerParamAdapter : public QWidget, public HZXColorPickerController, public HZXParamScalarPresenter {
public:
    // Becomes both parameters' presenter and the picker's controller, and shows the parameters' stored
    // values in the picker. The pair is set next, by the owner.
    HZXColorPickerParamAdapter(HZXColorPicker* picker, const std::shared_ptr<HZXParamScalar>& hueParam,
                               const std::shared_ptr<HZXParamScalar>& satParam);
    ~HZXColorPickerParamAdapter() override;

    void setHueSatParam(const std::weak_ptr<HZXParamHueSat>& pair) { hueSatParam_ = pair; }

    void dragStartedForColorPicker(HZXColorPicker& picker) override;
    void dragMovedForColorPicker(HZXColorPicker& picker) override;
    void dragEndedForColorPicker(HZXColorPicker& picker) override;
    void valueResetForColorPicker(HZXColorPicker& picker) override;

    void valueUpdated(double value, HZXParamScalar& param) override;

private:
    // The picker while it is one. The adapter is the picker's child, so a picker being destroyed deletes it
    // from its QWidget destructor, when the picker's own part is gone: held as the widget it still is then.
    HZXColorPicker* picker() const;
    QPointer<QWidget> picker_;
    std::weak_ptr<HZXParamScalar> hueParam_;
    std::weak_ptr<HZXParamScalar> satParam_;
    std::weak_ptr<HZXParamHueSat> hueSatParam_;
};
