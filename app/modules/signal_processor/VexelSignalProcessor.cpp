/*
 * Combines two input images through a single filter, driven by two gain knobs and a mode knob.
 * Knob values reach the filter in setStaticParams, while the images are set each frame, after
 * which the filter itself becomes the image of "out". Both hooks use the filter that setup
 * creates, so setup comes first. The port and parameter names registered there are looked up again
 * by string in the later hooks and must stay in step.
 */
#include "app/modules/signal_processor/VexelSignalProcessor.h"

#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/filters/VexelFilterProcessor.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/ui/HZXMultiLabelView.h"
#include "platform/kestrix/KXColor.h"

QSize VexelSignalProcessor::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 1) return {262, 195};
    return {0, 0};
}

// A label's position is its mode value, so the order has to match the knob's 0 to 4: index 2 is
// "Fade". The list is built on first use and lives on, which lets callers keep the reference.
const QStringList& VexelSignalProcessor::modeLabels() {
    static const QStringList labels = {QStringLiteral("Sum"), QStringLiteral("XOR"), QStringLiteral("Fade"),
                                       QStringLiteral("Soft Key"), QStringLiteral("Hard Key")};
    return labels;
}

void VexelSignalProcessor::setup() {
    filterProcessor_ = KXFilter::filterWithContext<VexelFilterProcessor>(kestrixContext());
    whiteColor_ = KXColor::whiteColor();
    addPortInput(QStringLiteral("inputA"), QStringLiteral("In A"));
    addPortInput(QStringLiteral("inputB"), QStringLiteral("In B"));
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"));
    // Both gains start at 1 and snap at -1, 0 and 1, the inverted, silent and unchanged settings.
    for (const auto& [name, display] : {std::pair{"controlA", "Amp A"}, std::pair{"controlB", "Amp B"}}) {
        auto gain = addKnobParam(QString::fromLatin1(name), QString::fromLatin1(display), -1.0, 1.0, 1.0);
        auto options = gain->viewOptions();
        options->type = 2;
        options->snapValues = std::vector<double>{-1.0, 0.0, 1.0};
        setValueLabelMaker(gain, [] { return VexelPercentMappingValueLabel::defaultLabel(); });
    }
    auto mode = addKnobParam(QStringLiteral("mode"), QStringLiteral("Mode"), 0.0, 4.0, 0.0);
    auto options = mode->viewOptions();
    options->pointsPerRotation = 240.0;
    // The snap values are the label indices, so adding or removing a mode means changing these,
    // the range above and modeLabels together.
    options->snapValues = std::vector<double>{0.0, 1.0, 2.0, 3.0, 4.0};
    // The mode names on a strip that scrolls with the knob, so a value between two modes shows both.
    setValueLabelMaker(mode, [] {
        auto* label = QRVNSetupView::create<HZXMultiLabelView>();
        label->setContentSize(QSizeF(100, 19));
        label->setLabels(modeLabels());
        return label;
    });
}

void VexelSignalProcessor::setStaticParams() {
    filterProcessor_->setControlA(scalarValue(QStringLiteral("controlA")));
    filterProcessor_->setControlB(scalarValue(QStringLiteral("controlB")));
    // The value is passed on unrounded, so 1.5 reaches the filter as halfway between XOR and Fade;
    // the member keeps a copy for modeOffset().
    modeOffset_ = scalarValue(QStringLiteral("mode"));
    filterProcessor_->setModeOffset(modeOffset_);
}

void VexelSignalProcessor::setPerFrameParameters(double) {
    // White stands in not only for an unplugged input but also for a connected one that has no
    // image yet, so the filter gets a drawable on both inputs.
    const auto imageOf = [this](const QString& name) -> std::shared_ptr<KXDrawable> {
        auto port = std::dynamic_pointer_cast<HZXPortIn>(getPort(name));
        if (port && port->isConnected()) {
            if (auto image = portImage(name)) return image;
        }
        return whiteColor_;
    };
    filterProcessor_->setInputA(imageOf(QStringLiteral("inputA")));
    filterProcessor_->setInputB(imageOf(QStringLiteral("inputB")));
    setPortImage(QStringLiteral("out"), filterProcessor_);
}

void VexelSignalProcessor::upgradeModuleToPatchVersion(std::int32_t) {
    // Called before the stored version is brought up to date: patchVersion() is still the stored one.
    if (patchVersion() > 0) return;
    // Reached only with a stored version of 0 or below; the version passed in is ignored.
    removePropertyFromModelObjectWithName(QStringLiteral("modAmount"));
    removePropertyFromModelObjectWithName(QStringLiteral("mod"));
}

void VexelSignalProcessor::positionControlsInViewNumber(int viewNumber) {
    if (viewNumber != 1) return;
    VexelModuleContainerView* container = containerView(1);
    if (!container) return;
    addGridOfProperties({getPort(QStringLiteral("inputA")), getPort(QStringLiteral("inputB")), getPort(QStringLiteral("out")),
                         params().at(QStringLiteral("controlA")), params().at(QStringLiteral("controlB")),
                         params().at(QStringLiteral("mode"))},
                        container, 3);
    addModuleNameLabelToView(container);
}
