#pragma once
// Where this machine remembers a video module's chosen source: the settings keys
// "HZXVideoInputState<field><postfix>" for the fields "selectedID", "selectedName" and
// "selectedType" (the camera module's postfix is empty; the external connections' sources use
// "Input1" and "Input2"). Any thread.
#include "engine/render/video_in/HZXUserDefaultsVideoRefStorage.h"

#include <QString>

#include <memory>

class QSettings;

// "HZXVideoInputState" + field + postfix.
QString VexelVideoInputDefaultsKey(const QString& fieldName, const QString& postfix);
// The settings storage of one source; the application's settings unless `settings` is given.
std::shared_ptr<HZXUserDefaultsVideoRefStorage> VexelVideoInputDefaultsStorage(const QString& postfix,
                                                                                std::shared_ptr<QSettings> settings = nullptr);
