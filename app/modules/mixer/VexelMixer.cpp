/*
 * Builds a fixed graph once and afterwards changes only what feeds it. In setup each input gets a
 * choice and two selects driven by it, and the layer, YUV and maximum filters read those selects.
 * setStaticParams passes the levels to the faders and the layer's thresholds; the per-frame hook
 * refreshes the images behind the selects and sets each choice from the level. The view code
 * places the level knobs in other modules' panels, so it depends on the delegate's module names.
 */
#include "app/modules/mixer/VexelMixer.h"

#include "app/modules/filters/VexelFilterLayer.h"
#include "app/modules/filters/VexelFilterYUVCombiner.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXPanelLabelSmall.h"
#include "engine/render/HZXFilterMax3.h"
#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXSelect.h"

#include <cmath>
#include <string>

VexelMixer::~VexelMixer() = default;

QSize VexelMixer::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber >= 0 && viewNumber <= 2) return {90, 90};
    return {242, 196};
}

void VexelMixer::assignFrontAndBackViews() {
    // Both lists are emptied first, so a repeated call does not add the views twice.
    frontViews().clear();
    backViews().clear();
    for (int n = 0; n < 3; ++n) frontViews().push_back(viewNumber(n));
    backViews().push_back(viewNumber(3));
}

void VexelMixer::addViewsToContainer(QWidget* container) {
    // Each level knob lives in its oscillator's knob panel, so each oscillator shows its own level.
    const QString hosts[3] = {QStringLiteral("oscA"), QStringLiteral("oscB"), QStringLiteral("oscC")};
    // An entry stays null when there is no delegate, no module of that name, or one that is not a
    // VexelModuleController. The loop below relies on that to find level views without a host.
    QWidget* hostViews[3] = {nullptr, nullptr, nullptr};
    if (auto owner = delegate()) {
        const auto modules = owner->modulesByName();
        for (int n = 0; n < 3; ++n) {
            const auto found = modules.find(hosts[n].toStdString());
            if (found == modules.end()) continue;
            if (auto vexel = std::dynamic_pointer_cast<VexelModuleController>(found->second)) hostViews[n] = vexel->viewNumber(0);
        }
    }
    for (int n = 0; n < 3; ++n) {
        QWidget* view = viewNumber(n);
        if (!view) continue;
        if (auto* container = containerView(n)) container->setDrawsBorders(false);
        if (hostViews[n]) {
            view->setParent(hostViews[n]);
        } else {
            // A widget without a parent is a window of its own in Qt, so it is hidden as well to
            // keep it off the screen. It also has no parent left to delete it.
            view->setParent(nullptr);
            view->hide();
        }
    }
    // Here the name means the function's parameter again; inside the loop it was the level view
    // itself.
    if (QWidget* patchView = viewNumber(3); patchView && container) patchView->setParent(container);
}

void VexelMixer::positionControlsInViewNumber(int viewNumber) {
    QWidget* view = this->viewNumber(viewNumber);
    if (!view) return;
    if (viewNumber <= 2) {
        // Views 0, 1 and 2 map to "controlA", "controlB" and "controlC", so the view number and
        // the param's letter must stay in step.
        const QString name = QStringLiteral("control") + QChar('A' + viewNumber);
        const auto found = params().find(name);
        if (found == params().end()) return;
        QWidget* knob = found->second->createView();
        if (!knob) return;
        knob->setParent(view);
        // A widget without a layout or a hint of its own reports an invalid size hint, so its
        // current size is used instead. The knob is then centred: 60 wide in a view of 90 starts
        // at 15.
        const QSize size = knob->sizeHint().isValid() ? knob->sizeHint() : knob->size();
        knob->setGeometry(QRect(QPoint((view->width() - size.width()) / 2, (view->height() - size.height()) / 2), size));
        return;
    }
    std::vector<std::shared_ptr<HZXProperty>> ports;
    // The order sets the places in the grid: the inputs come first, then the outputs. A port that
    // is not found is left out, which moves the later ones up.
    for (const char* name : {"inputA", "inputB", "inputC", "yuvOut", "lyrOut", "maxOut"}) {
        if (auto port = getPort(QString::fromLatin1(name))) ports.push_back(port);
    }
    addGridOfProperties(ports, view, 3);
    if (auto* container = containerView(viewNumber)) {
        container->dontDrawBordersBottom();
        HZXModuleBorders borders = container->borders();
        borders.setShouldDrawBorderAndGutterLeft(false);
        borders.cornerRadii.bottomLeft = 5.0;
        container->setBorders(borders);
    }
    // From the inputs' row down to the outputs, placed from the view's bottom edge.
    const int h = view->height();
    using Point = HZXArrowAttachmentPoint;
    // The three arrows above the inputs share a bottom edge 146 above the view's bottom and differ
    // in height. In a view 196 high that edge is at 50, and this arrow starts at 30.
    HZXArrowView* oscArrow = addArrow(view, Point::point(1, 1, 0), Point::point(1, 0, 1), QRect(52, h - 146 - 20, 129, 20));
    addArrow(view, Point::point(1, 0, 0), Point::point(1, 0, 1), QRect(118, h - 146 - 12, 20, 12));
    addArrow(view, Point::point(0, 0, 2), Point::point(1, 1, 1), QRect(177, h - 146 - 25, 15, 25));
    addArrow(view, Point::point(0, 0, 1), Point::point(0, 1, 0), QRect(view->width() - 8 - 20, h / 2 + 1 - 36, 20, 72));
    auto* caption = HZXPanelLabelSmall::labelWithText(QStringLiteral("OSC"));
    caption->setParent(view);
    // The fallback repeats the rectangle asked for above, so the caption lands in the same place
    // if no arrow was made; change the two together.
    const QRect arrow = oscArrow ? oscArrow->geometry() : QRect(52, h - 166, 129, 20);
    // The caption is 60 wide and centred 4.5 left of the arrow's right end: 52 + 129 - 4.5 - 30 =
    // 146.5, rounded to 147.
    caption->setGeometry(int(std::lround(arrow.x() + arrow.width() - 4.5 - 30)), arrow.y() - 13, 60, 13);
    caption->show();
    addModuleNameLabelToView(view);
}

void VexelMixer::setup() {
    const auto context = kestrixContext();
    filterFaderA_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterFaderB_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterFaderC_ = KXFilter::filterWithContext<KXFilterFader>(context);
    filterLayer_ = KXFilter::filterWithContext<VexelFilterLayer>(context);
    filterYUV_ = KXFilter::filterWithContext<VexelFilterYUVCombiner>(context);
    filterMax_ = KXFilter::filterWithContext<HZXFilterMax3>(context);
    const std::shared_ptr<KXFilterFader> faders[3] = {filterFaderA_, filterFaderB_, filterFaderC_};
    for (size_t n = 0; n < inputs_.size(); ++n) {
        Input& input = inputs_[n];
        // One choice drives both selects of an input, so a single index switches them together.
        // Its size matches the three Level values, which are also the alternatives' indices.
        input.level = std::make_shared<KXChoice>(3);
        input.faded = std::make_shared<KXSelect>(input.level);
        // The fader object does not change, so this alternative is set once; the others hold
        // images and are set in updateInput.
        input.faded->setAlternative(LevelBetween, faders[n]);
        input.layered = std::make_shared<KXSelect>(input.level);
        const std::string key = std::string("input") + char('A' + n);
        // A is the bottom layer: it shows as faded; B and C key by their level, over their own picture.
        filterLayer_->setInput(key, n == 0 ? input.faded : input.layered);
        filterMax_->setInput(key, input.faded);
    }
    filterYUV_->setInputY(inputs_[0].faded);
    filterYUV_->setInputU(inputs_[1].faded);
    filterYUV_->setInputV(inputs_[2].faded);
    for (const char* l : {"A", "B", "C"}) {
        const QString letter = QString::fromLatin1(l);
        addPortInput(QStringLiteral("input") + letter, QStringLiteral("In ") + letter);
        // The level starts at exactly 1, so a new mixer passes its inputs on without the faders.
        auto level = addKnobParam(QStringLiteral("control") + letter, QStringLiteral("Mix Level"), 0.0, 1.0, 1.0);
        if (auto options = level->viewOptions()) options->type = 2;
    }
    addPortOutput(QStringLiteral("lyrOut"), QStringLiteral("Layer"));
    addPortOutput(QStringLiteral("yuvOut"), QStringLiteral("YUV"));
    addPortOutput(QStringLiteral("maxOut"), QStringLiteral("Max"));
}

void VexelMixer::setStaticParams() {
    const double a = scalarValue(QStringLiteral("controlA"));
    const double b = scalarValue(QStringLiteral("controlB"));
    const double c = scalarValue(QStringLiteral("controlC"));
    filterFaderA_->setControl(a);
    filterFaderB_->setControl(b);
    // The threshold is the level turned round: a level of 0.75 lets B show from a threshold of
    // 0.25. A has none, because it is the bottom layer and is faded instead.
    filterLayer_->setThreshB(1.0 - b);
    filterFaderC_->setControl(c);
    filterLayer_->setThreshC(1.0 - c);
}

void VexelMixer::updateInput(size_t n, const std::shared_ptr<KXFilterFader>& fader) {
    const QString letter(QChar('A' + int(n)));
    auto image = portImage(QStringLiteral("input") + letter);
    if (!image) image = emptyImage();
    const double level = scalarValue(QStringLiteral("control") + letter);
    Input& input = inputs_[n];
    fader->setInput(image);
    // The alternatives are refreshed on each frame whichever one is selected, so a change of level
    // does not meet an image from an earlier frame.
    input.faded->setAlternative(LevelOff, emptyImage());
    input.faded->setAlternative(LevelFull, image);
    input.layered->setAlternative(LevelOff, emptyImage());
    input.layered->setAlternative(LevelFull, image);
    // Between the ends the layer gets the unfaded image, since the level already acts through its
    // threshold; the fader here would apply the level twice.
    input.layered->setAlternative(LevelBetween, image);
    // The comparisons are exact on purpose: 0.999 still goes through the fader, and only the very
    // ends of the knob skip it.
    input.level->setIndex(level == 0.0 ? LevelOff : level == 1.0 ? LevelFull : LevelBetween);
}

// The first character alone decides, so "B" gives index 1, while an empty string or a lower-case
// "a" (index 32) gives null. Null also comes back before setup has made the selects. The raw
// pointer does not own the drawable.
KXDrawable* VexelMixer::levelledInput(const QString& letter) const {
    const int n = letter.isEmpty() ? -1 : letter.at(0).unicode() - 'A';
    return n >= 0 && n < 3 && inputs_[size_t(n)].faded ? inputs_[size_t(n)].faded->selected() : nullptr;
}

void VexelMixer::setPerFrameParameters(double) {
    updateInput(0, filterFaderA_);
    updateInput(1, filterFaderB_);
    updateInput(2, filterFaderC_);
    // The outputs are the same filter objects on each frame; what changes is the selects and
    // settings behind them, updated above.
    setPortImage(QStringLiteral("lyrOut"), filterLayer_);
    setPortImage(QStringLiteral("yuvOut"), filterYUV_);
    setPortImage(QStringLiteral("maxOut"), filterMax_);
}
