/*
 * Picks the sync knob's text by comparisons that run in ascending order, each relying on the
 * earlier ones having failed: 0.95 reads "5.00% Drift", 1.25 "25.0% Vert".
 */
#include "app/modules/oscillator/VexelSyncValueLabel.h"

QString VexelSyncValueLabel::textForValue(double x) {
    if (x == 0) return QStringLiteral("Unsynced");
    if (x < 0.9) return QString::asprintf("%0.1f%% Drift", (1 - x) * 100);
    if (x < 1) return QString::asprintf("%0.2f%% Drift", (1 - x) * 100);
    if (x == 1) return QStringLiteral("H. Sync");
    if (x < 2) return QString::asprintf("%0.1f%% Vert", (x - 1) * 100);
    return QStringLiteral("V. Sync");
}

void VexelSyncValueLabel::setScalarValue(double value) { setLabel(textForValue(value)); }
