/*
 * Turns a mode value into the name of the nearest entry in the signal processor's shared label
 * list.
 */
#include "app/modules/signal_processor/VexelSignalProcessorModeLabel.h"

#include "app/modules/signal_processor/VexelSignalProcessor.h"

#include <algorithm>
#include <cmath>

namespace {
HZXControlLabelViewOptions modeLabelOptions() {
    HZXControlLabelViewOptions options;
    options.frameSize = QSize(100, 19);
    options.label = VexelSignalProcessor::modeLabels().front();
    return options;
}
}  // namespace

VexelSignalProcessorModeLabel::VexelSignalProcessorModeLabel() : HZXControlLabelView(modeLabelOptions()) {}

QString VexelSignalProcessorModeLabel::labelForValue(double value) {
    const auto& labels = VexelSignalProcessor::modeLabels();
    // NaN is handled first because clamp would let it through to the index. Halves round up here:
    // 2.4 gives "Fade", 2.5 gives "Soft Key".
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, double(labels.size() - 1));
    return labels[int(std::lround(clamped))];
}

void VexelSignalProcessorModeLabel::setScalarValue(double value) {
    setLabel(labelForValue(value));
    updateForNewLabel();
}
