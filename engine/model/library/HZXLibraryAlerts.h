#pragma once

#include "engine/model/library/HZXAlert.h"

class HZXLibrary;

// Where the library puts its alerts (import results, refused preset packs, the rename sheet, an unusable
// database, failed saves) and its author-profile panel. The application installs one that shows real alerts and
// the panel; without one, HZXLoggingLibraryAlerts writes the messages to the log and answers every question with
// the second button (code 1001: nothing happens).
// Main thread. present() may run its completion before returning (a modal alert) or later (a sheet).
class HZXLibraryAlerts {
 public:
  virtual ~HZXLibraryAlerts() = default;
  virtual void present(const HZXAlert& alert, HZXAlertCompletion completion) = 0;
  // Opens the author profile panel (440 x 120 points) whose view reads and stores the profile through `library`.
  virtual void showAuthorProfile(HZXLibrary& library) = 0;
};

class HZXLoggingLibraryAlerts : public HZXLibraryAlerts {
 public:
  void present(const HZXAlert& alert, HZXAlertCompletion completion) override;
  void showAuthorProfile(HZXLibrary& library) override;
};
