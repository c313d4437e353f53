/*
 * Carries a picker's gestures to the paired hue and saturation parameter, and values presented by
 * the two scalar parameters back to the picker. Gestures arrive through the controller calls and
 * are dropped while no live pair is set. Presented values arrive in valueUpdated and go through
 * the picker's setters.
 */
#include "engine/ui/HZXColorPickerParamAdapter.h"

#include "engine/model/runtime/properties/HZXParamHueSat.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/ui/HZXColorPicker.h"

HZXColorPickerParamAdapter::HZXColorPickerParamAdapter(HZXColorPicker* picker,
                                                       const std::shared_ptr<HZXParamScalar>& hueParam,
                                                       const std::shared_ptr<HZXParamScalar>& satParam)
    : QWidget(picker), picker_(picker), hueParam_(hueParam), satParam_(satParam) {
    // An explicit hide keeps this child hidden when the picker is shown later, since Qt shows only
    // those children that were not hidden explicitly.
    hide();
    setAttribute(Qt::WA_DontShowOnScreen);
    if (hueParam) hueParam->setPresenter(this);
    if (satParam) satParam->setPresenter(this);
    if (picker) {
        picker->setController(this);
        if (hueParam) picker->setHue(hueParam->getValueImmediatelyDuringSetup());
        if (satParam) picker->setSaturation(satParam->getValueImmediatelyDuringSetup());
    }
}

HZXColorPickerParamAdapter::~HZXColorPickerParamAdapter() {
    // Only its own registration is removed, so a controller set on the picker later stays in
    // place.
    if (auto* picker = this->picker(); picker && picker->controller() == this) picker->setController(nullptr);
}

HZXColorPicker* HZXColorPickerParamAdapter::picker() const { return dynamic_cast<HZXColorPicker*>(picker_.data()); }

namespace {
HZXParamHueSatEventMeta metaOf(const HZXColorPicker& picker) {
    HZXParamHueSatEventMeta meta;
    meta.command = picker.commandKeyHeld() ? 1 : 0;
    return meta;
}
}  // namespace

void HZXColorPickerParamAdapter::dragStartedForColorPicker(HZXColorPicker& picker) {
    if (auto pair = hueSatParam_.lock()) pair->handleDragStartFromUI(metaOf(picker));
}

void HZXColorPickerParamAdapter::dragMovedForColorPicker(HZXColorPicker& picker) {
    // The pair takes both values as one point, hue as x and saturation as y.
    if (auto pair = hueSatParam_.lock())
        pair->handleDragMoveFromUI(metaOf(picker), QPointF(picker.hue(), picker.saturation()));
}

void HZXColorPickerParamAdapter::dragEndedForColorPicker(HZXColorPicker& picker) {
    if (auto pair = hueSatParam_.lock()) pair->handleDragEndFromUI(metaOf(picker));
}

void HZXColorPickerParamAdapter::valueResetForColorPicker(HZXColorPicker& picker) {
    if (auto pair = hueSatParam_.lock()) pair->resetValueFromUI(metaOf(picker));
}

// The parameter is recognised by identity against the two held links; one that matches neither is
// ignored.
void HZXColorPickerParamAdapter::valueUpdated(double value, HZXParamScalar& param) {
    auto* picker = this->picker();
    if (!picker) return;
    if (hueParam_.lock().get() == &param) {
        picker->setHue(value);
    } else if (satParam_.lock().get() == &param) {
        picker->setSaturation(value);
    }
}
