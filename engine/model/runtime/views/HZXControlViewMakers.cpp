// The installed makers of the views that the rack and remote-control interfaces supply, the control-view
// base and the installed look (knob class, base button theme).
#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/model/runtime/views/HZXControlPortView.h"
#include "engine/model/runtime/views/HZXControlView.h"
#include "engine/model/runtime/views/HZXControlViewLook.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"

#if HZX_RUNTIME_HAS_CHOICE_BUTTON
#include "widgets/button/QRVNButtonRoundedTheme.h"
#endif

#include <utility>

namespace {
HZXControlKnobView::Maker& knobMaker() {
    // Built on the first call, so a maker installed while another file's statics initialise still
    // finds a live slot. The reference lets setter and builder share that slot, which starts
    // empty.
    static HZXControlKnobView::Maker maker;
    return maker;
}
HZXControlPortInputView::Maker& inputMaker() {
    static HZXControlPortInputView::Maker maker;
    return maker;
}
HZXControlPortOutputView::Maker& outputMaker() {
    static HZXControlPortOutputView::Maker maker;
    return maker;
}
HZXRCOverlayViews::CircleMaker& circleMaker() {
    static HZXRCOverlayViews::CircleMaker maker;
    return maker;
}
HZXRCOverlayViews::RectangleMaker& rectangleMaker() {
    static HZXRCOverlayViews::RectangleMaker maker;
    return maker;
}
}  // namespace

HZXControlKnobView* HZXControlKnobView::controlWithViewOptions(const HZXControlKnobViewOptions& options) {
    // Calling an empty std::function throws, so the slot is tested first and the caller gets null.
    return knobMaker() ? knobMaker()(options) : nullptr;
}
void HZXControlKnobView::setMaker(Maker maker) {
    // Installing an empty maker uninstalls the current one: the next build gives null again.
    knobMaker() = std::move(maker);
}

// Input and output makers have the same signature but separate slots, so installing one leaves the
// other as it was.
QWidget* HZXControlPortInputView::controlWithViewOptions(const HZXControlPortViewOptions& options) {
    return inputMaker() ? inputMaker()(options) : nullptr;
}
void HZXControlPortInputView::setMaker(Maker maker) {
    inputMaker() = std::move(maker);
}

QWidget* HZXControlPortOutputView::controlWithViewOptions(const HZXControlPortViewOptions& options) {
    return outputMaker() ? outputMaker()(options) : nullptr;
}
void HZXControlPortOutputView::setMaker(Maker maker) {
    outputMaker() = std::move(maker);
}

QWidget* HZXRCOverlayViews::circleOverlay(double circleWidth, QPointF circleOffset) {
    return circleMaker() ? circleMaker()(circleWidth, circleOffset) : nullptr;
}
QWidget* HZXRCOverlayViews::rectangleOverlay(double borderRadius) {
    return rectangleMaker() ? rectangleMaker()(borderRadius) : nullptr;
}
void HZXRCOverlayViews::setCircleMaker(CircleMaker maker) {
    circleMaker() = std::move(maker);
}
void HZXRCOverlayViews::setRectangleMaker(RectangleMaker maker) {
    rectangleMaker() = std::move(maker);
}

void HZXControlView::initWithViewOptions(const HZXControlViewOptions& options) {
    // Written directly, not through setLabel, so updateForNewLabel does not run here; a subclass
    // that shows the label must refresh its caption itself.
    label_ = options.label;
    resize(options.frameSize);
    // sizeHint reports this value, so resizing the view later leaves the hint alone. Default knob
    // options give a hint of 80 by 84.
    intrinsicSize_ = options.frameSize;
}

namespace {
HZXKnobClass& installedKnobClass() {
    static HZXKnobClass knobClass;
    return knobClass;
}
std::shared_ptr<QRVNButtonTheme>& installedButtonBaseTheme() {
    static std::shared_ptr<QRVNButtonTheme> theme;
    return theme;
}
}  // namespace

const HZXKnobClass& HZXControlViewLook::knobClass() {
    // This refers to the live slot. Knob view options copy it when constructed, so a later
    // setKnobClass affects only options made afterwards.
    return installedKnobClass();
}
void HZXControlViewLook::setKnobClass(HZXKnobClass knobClass) {
    installedKnobClass() = std::move(knobClass);
}

std::shared_ptr<QRVNButtonTheme> HZXControlViewLook::buttonBaseTheme() {
    // Must stay a reference: the assignment below then fills the shared slot, and later calls
    // return the same theme. A build without the choice button returns null until a theme is set.
    std::shared_ptr<QRVNButtonTheme>& theme = installedButtonBaseTheme();
#if HZX_RUNTIME_HAS_CHOICE_BUTTON
    if (!theme) {
        theme = QRVNButtonRoundedTheme::theme<QRVNButtonRoundedTheme>();
    }
#endif
    return theme;
}
void HZXControlViewLook::setButtonBaseTheme(std::shared_ptr<QRVNButtonTheme> theme) {
    // Holders of the earlier theme keep it alive through their own pointers. Setting null makes
    // the next buttonBaseTheme call start over from an empty slot.
    installedButtonBaseTheme() = std::move(theme);
}
