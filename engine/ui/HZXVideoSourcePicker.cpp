/*
 * Shows the selected source's name as button text in addition to the base class's tool tip.
 */
#include "engine/ui/HZXVideoSourcePicker.h"

HZXVideoSourcePicker::HZXVideoSourcePicker(std::shared_ptr<QRVNButtonTheme> theme, QWidget* parent)
    : HZXVideoSourcePickerIconOnly(std::move(theme), parent) {
    // During base construction the virtual call reaches just the base version, so the title needs
    // this second call.
    updateTitle();
}

void HZXVideoSourcePicker::updateTitle() {
    HZXVideoSourcePickerIconOnly::updateTitle();
    setTitle(getSelectedTitle());
}
