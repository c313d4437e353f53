/*
 * Builds the library's default path from the application files folder and a file name derived from
 * appName(); without that folder there is no path.
 */
#include "engine/model/library/HZXDatabase.h"

#include "engine/model/HZXGlobalSettings.h"

std::optional<QString> HZXDatabase::applicationDatabasePath() {
  const auto folder = HZXGlobalSettings::applicationFilesDirectory();
  if (!folder) return std::nullopt;
  const QString name = storeFileNameForApplication(QString::fromStdString(HZXGlobalSettings::appName()));
  return QString::fromStdString((*folder / name.toStdString()).string());
}
