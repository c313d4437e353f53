/*
 * Builds the settings keys of one video source and the storage that reads and writes through them.
 */
#include "app/modules/video_in/VexelVideoInputDefaults.h"

QString VexelVideoInputDefaultsKey(const QString& fieldName, const QString& postfix) {
    // Field "selectedID" with postfix "Input1" gives "HZXVideoInputStateselectedIDInput1"; the
    // postfix keeps the sources of one module apart.
    return QStringLiteral("HZXVideoInputState%1%2").arg(fieldName, postfix);
}

std::shared_ptr<HZXUserDefaultsVideoRefStorage> VexelVideoInputDefaultsStorage(const QString& postfix,
                                                                                std::shared_ptr<QSettings> settings) {
    return std::make_shared<HZXUserDefaultsVideoRefStorage>(
        VexelVideoInputDefaultsKey(QStringLiteral("selectedID"), postfix),
        VexelVideoInputDefaultsKey(QStringLiteral("selectedName"), postfix),
        VexelVideoInputDefaultsKey(QStringLiteral("selectedType"), postfix), std::move(settings));
}
