/*
 * Turns a refused camera access into an alert and a call to the delegate. A request reads the
 * status and picks one of two alerts, which goes to the presenter given at construction, else to
 * the shared default one, else to the log. The shared default sits behind a mutex that is released
 * before the alert is shown.
 */
#include "engine/render/video_in/HZXCameraPermissions.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/video_in/HZXVideoInLog.h"

#include <mutex>

namespace {

std::mutex& presenterMutex() {
  static std::mutex mutex;
  return mutex;
}

// Made on first use, so it exists however early a default is installed. Callers hold
// presenterMutex() while they touch it.
std::shared_ptr<HZXCameraAlertPresenter>& defaultPresenter() {
  static std::shared_ptr<HZXCameraAlertPresenter> presenter;
  return presenter;
}

}  // namespace

HZXCameraPermissionsPopup::HZXCameraPermissionsPopup(std::shared_ptr<HZXCameraAlertPresenter> presenter)
    : presenter_(std::move(presenter)) {}

void HZXCameraPermissionsPopup::setDefaultPresenter(std::shared_ptr<HZXCameraAlertPresenter> presenter) {
  std::lock_guard<std::mutex> lock(presenterMutex());
  defaultPresenter() = std::move(presenter);
}

void HZXCameraPermissionsPopup::present(const HZXAlert& alert) {
  std::shared_ptr<HZXCameraAlertPresenter> presenter = presenter_;
  if (!presenter) {
    // The pointer is copied under the lock and used after it: a presenter replaced meanwhile lives
    // until its call returns, and one that installs another default does not deadlock.
    std::lock_guard<std::mutex> lock(presenterMutex());
    presenter = defaultPresenter();
  }
  if (presenter) {
    presenter->present(alert);
  } else {
    // The restricted alert sets no informative text, so trimming removes the joining space left at
    // the end.
    HZXVideoInLog::warn((alert.message + " " + alert.informativeText).trimmed().toStdString());
  }
}

void HZXCameraPermissionsPopup::showDenied() {
  const QString app = QString::fromStdString(HZXGlobalSettings::appName());
  HZXAlert alert;
  alert.style = HZXAlert::Style::Warning;
  alert.message = QStringLiteral("%1 does not have permission to access cameras.").arg(app);
  alert.informativeText =
      QStringLiteral("If you would like to use cameras with %1, you can give permission in the system's privacy settings.")
          .arg(app);
  alert.buttons = QStringList{QStringLiteral("Ok"), QStringLiteral("Open Settings")};
  present(alert);
}

void HZXCameraPermissionsPopup::showRestricted() {
  HZXAlert alert;
  alert.style = HZXAlert::Style::Warning;
  alert.message = QStringLiteral("Sorry, your user is not allowed to access cameras.");
  present(alert);
}

HZXCameraPermissions::HZXCameraPermissions(std::weak_ptr<HZXCameraPermissionsDelegate> delegate,
                                           HZXCameraPermissionsPopup popup)
    : delegate_(std::move(delegate)), popup_(std::move(popup)) {}

void HZXCameraPermissions::request() {
  switch (getAuthorizationStatus()) {
    case kDenied:
      popup_.showDenied();
      notifyDelegateCameraDenied();
      break;
    case kRestricted:
      popup_.showRestricted();
      notifyDelegateCameraDenied();
      break;
    case kNotDetermined:
    case kAuthorized: break;  // nothing to ask on this system
  }
}

void HZXCameraPermissions::notifyDelegateCameraDenied() {
  // A delegate that has already gone is skipped; the alert has been presented by then.
  if (auto delegate = delegate_.lock()) delegate->cameraPermissionDenied();
}
