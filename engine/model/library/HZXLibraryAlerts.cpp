/*
 * Sends the library's alerts to Qt's log and answers them at once, so a caller never waits for a
 * user.
 */
#include "engine/model/library/HZXLibraryAlerts.h"

#include <QtGlobal>

void HZXLoggingLibraryAlerts::present(const HZXAlert& alert, HZXAlertCompletion completion) {
  if (alert.style == HZXAlert::Style::Informational) {
    qInfo("%s %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informativeText));
  } else {
    qWarning("[WARN]: %s %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informativeText));
  }
  // An empty completion is allowed; otherwise it runs before present() returns.
  if (completion) completion(HZXAlert::kSecondButton, QString());
}

void HZXLoggingLibraryAlerts::showAuthorProfile(HZXLibrary&) {
  qWarning("[WARN]: No author profile panel is installed.");
}
