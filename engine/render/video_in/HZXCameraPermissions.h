// Camera access. Linux has no camera-permission service for Qt to ask (Qt 6.4 has none either),
// so access counts as granted; the statuses and their alerts remain for a system that refuses, and
// for tests through the override. Alerts go to an injectable presenter. Main thread.
#pragma once

#include "engine/model/library/HZXAlert.h"

#include <memory>

// Shows the camera alerts: the application installs one that shows them; without one they are logged.
class HZXCameraAlertPresenter {
 public:
  virtual ~HZXCameraAlertPresenter() = default;
  virtual void present(const HZXAlert& alert) = 0;
};

class HZXCameraPermissionsPopup {
 public:
  explicit HZXCameraPermissionsPopup(std::shared_ptr<HZXCameraAlertPresenter> presenter = nullptr);
  // "<app> does not have permission to access cameras.", buttons "Ok" and "Open Settings".
  void showDenied();
  // "Sorry, your user is not allowed to access cameras."
  void showRestricted();
  static void setDefaultPresenter(std::shared_ptr<HZXCameraAlertPresenter> presenter);

 private:
  void present(const HZXAlert& alert);
  std::shared_ptr<HZXCameraAlertPresenter> presenter_;
};

class HZXCameraPermissionsDelegate {
 public:
  virtual ~HZXCameraPermissionsDelegate() = default;
  virtual void cameraPermissionDenied() = 0;
};

class HZXCameraPermissions {
 public:
  enum Status : int64_t { kNotDetermined = 0, kRestricted = 1, kDenied = 2, kAuthorized = 3 };

  HZXCameraPermissions(std::weak_ptr<HZXCameraPermissionsDelegate> delegate, HZXCameraPermissionsPopup popup);
  // Whenever a camera is selected: the alert for a refused access (again each time), else nothing.
  void request();
  Status getAuthorizationStatus() const { return testStatus_ ? statusOverride_ : kAuthorized; }
  void overrideStatus(Status status) {
    testStatus_ = true;
    statusOverride_ = status;
  }

 private:
  void notifyDelegateCameraDenied();
  std::weak_ptr<HZXCameraPermissionsDelegate> delegate_;
  HZXCameraPermissionsPopup popup_;
  bool testStatus_ = false;
  Status statusOverride_ = kAuthorized;
};
