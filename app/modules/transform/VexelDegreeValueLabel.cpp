/*
 * Formats a value with one decimal and a degree sign: 45 becomes 45.0°.
 */
#include "app/modules/transform/VexelDegreeValueLabel.h"

VexelDegreeValueLabel* VexelDegreeValueLabel::defaultLabel() {
    return new VexelDegreeValueLabel(*HZXControlLabelViewOptions::defaultOptions());
}

QString VexelDegreeValueLabel::textForValue(double value) {
    return QString::asprintf("%0.1f", value) + QChar(0x00B0);
}
