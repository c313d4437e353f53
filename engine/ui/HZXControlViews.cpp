/*
 * Connects the model's view classes to the concrete widgets through maker functions, so the model
 * can build views without including these widgets. The jack makers pass no parent, so the calling
 * code must take charge of the widget it gets.
 */
#include "engine/ui/HZXControlViews.h"

#include "engine/model/runtime/views/HZXControlPortView.h"
#include "engine/ui/HZXControlKnobViewImpl.h"
#include "engine/ui/HZXControlPortInputViewImpl.h"
#include "engine/ui/HZXControlPortOutputViewImpl.h"

void HZXControlViews::install() {
    HZXControlKnobView::setMaker(
        [](const HZXControlKnobViewOptions& options) -> HZXControlKnobView* { return new HZXControlKnobViewImpl(options); });
    HZXControlPortInputView::setMaker(
        [](const HZXControlPortViewOptions& options) -> QWidget* { return new HZXControlPortInputViewImpl(options); });
    HZXControlPortOutputView::setMaker(
        [](const HZXControlPortViewOptions& options) -> QWidget* { return new HZXControlPortOutputViewImpl(options); });
}

void HZXControlViews::uninstall() {
    // Clears the makers; views already built are not touched.
    HZXControlKnobView::setMaker({});
    HZXControlPortInputView::setMaker({});
    HZXControlPortOutputView::setMaker({});
}
