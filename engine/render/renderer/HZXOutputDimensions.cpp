/*
 * Loads and saves the output size through QSettings; the range check happens on loading, while
 * saving stores the truncated numbers as given.
 */
#include "engine/render/renderer/HZXOutputDimensions.h"

#include <QSettings>

namespace {
int readDimension(QSettings& settings, const char* key, int fallback) {
    bool ok = false;
    const qlonglong value = settings.value(key).toLongLong(&ok);
    // Each side falls back alone: a stored 5000 by 720 loads as 640 by 720.
    return ok && value >= 1 && value <= 4096 ? static_cast<int>(value) : fallback;
}
}  // namespace

QSizeF HZXLoadOutputDimensionsFromUserDefaults() {
    QSettings settings;
    return QSizeF(readDimension(settings, "HZXOutputWidth", 640), readDimension(settings, "HZXOutputHeight", 480));
}

void HZXSaveOutputDimensionsToUserDefaults(double width, double height) {
    QSettings settings;
    settings.setValue("HZXOutputWidth", static_cast<qlonglong>(width));
    settings.setValue("HZXOutputHeight", static_cast<qlonglong>(height));
}
