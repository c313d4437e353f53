#pragma once

#include "engine/model/library/HZXAuthorProfileViewDelegate.h"
#include "engine/model/library/HZXLibraryAlerts.h"
#include "engine/model/library/HZXLibraryDelegate.h"
#include "engine/model/library/HZXPatchSummary.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Author;
class HZXDatabase;
class HZXDatabaseTransaction;
class Patch;
class PresetPack;
class QAction;

// Names of the library's notifications (object: the library; posted on the main thread through
// QRVNNotificationCenter::defaultCenter()).
//   HZX_PATCH_WRITTEN_NOTIFICATION     "patch": the stored Patch (std::shared_ptr<Patch> in a QVariant)
//   HZX_PATCH_REMOVED_NOTIFICATION     "patch": the removed Patch
//   HZX_PATCHES_IMPORTED_NOTIFICATION  "patchIds": QStringList of the new uuids in import order; "silent": bool
extern const char* const HZX_PATCH_WRITTEN_NOTIFICATION;
extern const char* const HZX_PATCH_REMOVED_NOTIFICATION;
extern const char* const HZX_PATCHES_IMPORTED_NOTIFICATION;

// The user's patch library over the database: stores, reads, renames, duplicates and removes library patches, keeps
// the set of names in use so that new patches get unique names, imports patch packages, installs factory preset
// packs and keeps the main author profile.
//
// Every database access is one synchronous transaction of HZXDatabase: reads in read transactions (read()), so a
// library that cannot be written is still listed whole; stores and removals in write(). Each stored patch carries an
// HZXPatchSummary as metadata, so names and dates are listed without decoding patches (patchSummaries()).
// A save that cannot reach the database (it could not be opened, the disk is full) is refused and the user is told
// through the alerts; nothing is written over a file the database refused.
//
// Main thread.
class HZXLibrary : public QObject, public HZXAuthorProfileViewDelegate {
 public:
  // Holds the delegate weakly, then gathers the names in use. When the database could not be opened, tells the user
  // and offers to start a new library (the unreadable file is kept aside, renamed). Tells the user once when the
  // library cannot be written (it is read-only: every patch listed, nothing saved) and once when its index was
  // damaged and rebuilt at open (the file as it was is kept aside; patches the rebuilt file lost are counted).
  explicit HZXLibrary(std::weak_ptr<HZXLibraryDelegate> delegate, std::shared_ptr<HZXLibraryAlerts> alerts = nullptr);
  ~HZXLibrary() override;

  std::shared_ptr<HZXDatabase> database() const;
  void setAlerts(std::shared_ptr<HZXLibraryAlerts> alerts);
  HZXLibraryAlerts& alerts() const { return *alerts_; }

  // ---- reading
  std::set<std::string> gatherPatchNames() const;
  // The stored patch; nothing when there is none, or when it cannot be decoded (the user is told so).
  std::shared_ptr<Patch> patchWithID(const std::string& uuid) const;
  // The same, read and decoded on the database's writer thread (after every write asked before it); `done` gets the
  // patch, or nothing, on the main queue, unless the library is gone by then. The main thread only receives it.
  void readPatchWithID(const std::string& uuid, std::function<void(std::shared_ptr<Patch>)> done) const;
  // Every stored patch, decoded, in the store's key order. One that cannot be decoded is listed as a stand-in
  // marked unreadable (Patch::isUnreadable), so this list and patchSummaries() always hold the same patches.
  std::vector<std::shared_ptr<Patch>> patchList() const;
  // Every stored patch's summary in the store's key order, without decoding the patches; a patch found
  // undecodable (by patchList, patchWithID, or here when it has no summary) is marked unreadable.
  std::vector<HZXPatchSummary> patchSummaries() const;
  const std::set<std::string>& patchNames() const { return patchNames_; }
  void removePatchName(const std::optional<std::string>& name);

  // ---- storing and removing
  // Sets the modified date, stores a copy under the patch's uuid (replacing one stored there), adds the name of a
  // non-preset patch to the names in use and posts HZX_PATCH_WRITTEN_NOTIFICATION. Answers whether it was stored;
  // when not, the user has been told and nothing changed.
  bool addPatchRawObject(const std::shared_ptr<Patch>& patch);
  // Deletes the entry, the name of a non-preset patch and the patch's data folder, then posts
  // HZX_PATCH_REMOVED_NOTIFICATION. Answers whether the entry was removed.
  bool removePatchRawObject(const std::shared_ptr<Patch>& patch);
  bool removePatchWithId(const std::string& uuid);
  // The same for a patch controller (HZXPatch), by its model object; nothing for none. A template so that the
  // library needs nothing of the patch runtime, which is built on it.
  template <class PatchController>
  bool addPatch(const std::shared_ptr<PatchController>& patch) {
    return patch && addPatchRawObject(patch->modelObject());
  }
  template <class PatchController>
  bool removePatch(const std::shared_ptr<PatchController>& patch) {
    return patch && removePatchRawObject(patch->modelObject());
  }
  // For a stored patch that is not a preset: sets saveVideoSourcesWithPatch and stores it again.
  void saveOriginalPatchWithId(const std::string& uuid, bool saveVideoSourcesWithPatch);

  // ---- naming
  // The name itself when no patch uses it, else the first free one of "Name 2", "Name 3", ... (a name ending in a
  // number counts on: "Take 9" -> "Take 10"). Nothing stays nothing.
  std::optional<std::string> uniquePatchNameFromName(const std::optional<std::string>& name) const;
  // Stores a copy of the patch with a new uuid, a unique name, no preset pack and a copy of its data folder.
  // Answers the new uuid, or nothing (no such patch, or it could not be stored).
  std::optional<std::string> duplicatePatchWithId(const std::string& uuid);
  // Asks for a new name on a sheet ("Save" / "Cancel"), then renames; the completion learns whether the name
  // changed. Nothing happens (and the completion is not called) for an absent patch or a preset.
  void renamePatchWithId(const std::string& uuid, std::function<void(bool changed)> completion);

  // ---- author profile
  std::shared_ptr<Author> authorProfile() const override;
  bool setAuthorProfile(const std::shared_ptr<Author>& author) override;
  // A new action titled "Author Profile" that opens the author profile panel; the caller owns it.
  QAction* authorProfileMenuItem();
  void showAuthorProfile();

  // ---- import
  // Imports patch packages: each gets a new uuid, a unique name (or, with a preset pack id, that pack and its
  // stored name) and a copy of its "patchData" folder; a name is kept whole whatever its length (alerts elide it).
  // A package that cannot be read is skipped, logged with the reader's reason, and named with it in the import
  // alert. Answers the new uuids in import order.
  std::vector<std::string> importPatchesWithPaths(const QStringList& paths, bool silently = false,
                                                  const std::optional<std::string>& presetPackID = std::nullopt);
  // The paths of the patch packages (by the patch extension) directly inside the folder.
  QStringList patchPathsInDirectory(const QString& folder) const;
  // Installs the preset pack in the folder (its "presets.plist" and "patches" folder) when the library lacks it or
  // holds an older version. The new version is stored first and the old one removed in the same transaction, so a
  // failed update leaves the installed pack as it was.
  void importPresetsFromDirectory(const QString& folder);

  // The metadata stored beside a patch; the rack controller stores it too when it writes a library patch itself.
  static KVBytes metadataForPatch(const Patch& patch);
  // Stores a patch with its metadata in an open transaction (no names, no notifications).
  static void storePatch(HZXDatabaseTransaction& transaction, const std::shared_ptr<Patch>& patch);

 private:
  struct PreparedPatch;
  // Rewrites every summary stored in an older layout (read from its patch), once, when the library opens.
  void upgradePatchSummaries();
  bool ensureDatabaseReady(const char* what);
  void tellSaveFailed(const QString& what);
  void offerNewLibrary();
  // Tells the user that the index was rebuilt at open, and how many patches that kept.
  void tellRepaired(const HZXDatabase& db);
  void postPatchNotification(const char* name, const std::shared_ptr<Patch>& patch);
  void postImported(const std::vector<std::string>& uuids, bool silent);
  void presentLater(HZXAlert alert, HZXAlertCompletion completion = nullptr) const;
  // Reads a package, gives it a new uuid and copies its data folder; nothing when it cannot be read, with the
  // reader's reason in *reason.
  std::optional<PreparedPatch> preparePackage(const QString& path, const std::optional<std::string>& presetPackID,
                                              QString* reason);
  // The import alert's informative text for the refused packages ("name": reason each): the first few, the
  // rest counted.
  static QString refusedPackagesText(const QStringList& refused);
  static constexpr qsizetype kRefusedPackagesListed = 5;
  static QStringList sortedPackagePaths(const QStringList& paths);

  std::weak_ptr<HZXLibraryDelegate> delegate_;
  std::shared_ptr<HZXLibraryAlerts> alerts_;
  std::set<std::string> patchNames_;
  // Stored patches found undecodable; their summaries are listed marked unreadable.
  mutable std::set<std::string> unreadable_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // posted alerts and reads check it
  // What patchWithID does with what it read: the patch, or the alert for one stored but undecodable.
  std::shared_ptr<Patch> patchRead(const std::string& uuid, std::shared_ptr<Patch> patch, bool stored,
                                   const std::optional<HZXPatchSummary>& summary) const;
};
