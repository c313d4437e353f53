/*
 * Keeps the patch library: it reads, stores, removes, renames, duplicates and imports patches, and
 * holds preset packs and the author profile, in a database fetched from the delegate. A change
 * counts only once its database write has succeeded; then new names are registered, the data
 * folders of removed patches deleted and observers told. patchNames_ holds the names in use
 * outside preset packs, and unreadable_ the ids whose stored form failed to load. Alerts go
 * through presentLater(), which queues them, so an answer arrives after the asking method has
 * returned.
 */
#include "engine/model/library/HZXLibrary.h"

#include "engine/model/Author.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/library/HZXDatabase.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNItemCopier.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/extensions/QRVNStringExtensions.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>

// All three are posted with the library as object. The written and removed notifications carry the
// patch under "patch"; the imported one carries the new ids under "patchIds" and the flag
// "silent".
const char* const HZX_PATCH_WRITTEN_NOTIFICATION = "HZX_PATCH_WRITTEN_NOTIFICATION";
const char* const HZX_PATCH_REMOVED_NOTIFICATION = "HZX_PATCH_REMOVED_NOTIFICATION";
const char* const HZX_PATCHES_IMPORTED_NOTIFICATION = "HZX_PATCHES_IMPORTED_NOTIFICATION";

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::shared_ptr<Patch> copyOf(const Patch& patch) { return patch.copyAs<Patch>(); }

// The data folder of a patch, or "" when the application files folder cannot be had.
QString dataFolderOf(const std::shared_ptr<Patch>& patch) {
  const auto folder = Patch::patchDirectoryForModelObjectNoCreate(patch);
  // Both callers that copy data test the target for "" first and go on without copying.
  return folder ? QString::fromStdString(folder->string()) : QString();
}

}  // namespace

// A package read and given its new identity, with its data folder already copied.
struct HZXLibrary::PreparedPatch {
  std::shared_ptr<Patch> patch;
  QString dataFolder;  // copied data folder, removed again if the patch is not stored
  // Decides whether cleanup deletes the folder: it stays false when copying was skipped or the
  // copier reports that nothing was copied.
  bool copiedData = false;
};

HZXLibrary::HZXLibrary(std::weak_ptr<HZXLibraryDelegate> delegate, std::shared_ptr<HZXLibraryAlerts> alerts)
    : delegate_(std::move(delegate)), alerts_(alerts ? std::move(alerts) : std::make_shared<HZXLoggingLibraryAlerts>()) {
  // Upgrades the summaries, then builds the name set that uniquePatchNameFromName() checks.
  // Without a database the first step does nothing and the set is empty.
  upgradePatchSummaries();
  patchNames_ = gatherPatchNames();
  auto db = database();
  // Without a file (no folder for it) the folder's error has told the user; a new library could not be made either.
  if (db && !db->isOpen() && !db->url().isEmpty()) offerNewLibrary();
  // Told once here, at construction; importPresetsFromDirectory() relies on that and only logs
  // when it meets a read-only library.
  if (db && db->isReadOnly()) {
    HZXAlert alert;
    alert.style = HZXAlert::Style::Warning;
    alert.message = QStringLiteral("The patch library cannot be changed.");
    alert.informativeText = QStringLiteral("\"%1\" cannot be written, so every patch is shown but changes cannot be saved.")
                                .arg(db->url());
    qWarning("[WARN]: %s %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informativeText));
    presentLater(alert);
  }
  if (db && !db->keptOriginalAfterRepair().isEmpty()) tellRepaired(*db);
}

void HZXLibrary::tellRepaired(const HZXDatabase& db) {
  // Said only as far as counted: the patches before the rebuild (by the table and by the key index) and after.
  const KVStore::Repair repair = db.repairAtOpen();
  const QString kept = db.keptOriginalAfterRepair();
  const auto found = repair.collections.find(kHZXCollectionPatches);
  // A repair that reports nothing for the patches collection is treated as one with default
  // counts.
  const KVStore::CollectionRows patches = found == repair.collections.end() ? KVStore::CollectionRows{} : found->second;
  // The larger count stands for the size before the repair, since damage may leave either side
  // short: 12 in the table and 15 in the index give 15.
  const std::int64_t before = std::max(patches.inTable, patches.inIndex);
  HZXAlert alert;
  alert.style = HZXAlert::Style::Warning;
  // Tested before lost(), because without a count the message must not claim how many patches
  // survived.
  if (!repair.counted) {
    alert.message = QStringLiteral("The patch library was damaged and has been repaired.");
    alert.informativeText = QStringLiteral("Its index was rebuilt, but the damaged index could not be read to count the "
                                           "patches it held, so some may be missing. The file as it was is kept as \"%1\".")
                                .arg(kept);
  } else if (patches.lost() == 0) {
    alert.message = QStringLiteral("The patch library was damaged and has been repaired.");
    alert.informativeText = QStringLiteral("Its index was rebuilt; it lists as many patches as before (%1). The file as it "
                                           "was is kept as \"%2\".")
                                .arg(before)
                                .arg(kept);
  } else {
    // With 3 lost and 15 before, the text reads "3 of its 15 patches"; a loss of 1 has its own
    // singular wording.
    alert.message = patches.lost() == 1
                        ? QStringLiteral("The patch library was damaged; 1 of its %1 patches could not be recovered.").arg(before)
                        : QStringLiteral("The patch library was damaged; %1 of its %2 patches could not be recovered.")
                              .arg(patches.lost())
                              .arg(before);
    alert.informativeText = QStringLiteral("Its index was rebuilt and the other patches are listed. The file as it was, "
                                           "with the damaged entries, is kept as \"%1\".")
                                .arg(kept);
  }
  qWarning("[WARN]: %s %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informativeText));
  // Losses in other collections go only to the log, because the alert speaks of patches alone.
  for (const auto& [collection, rows] : repair.collections) {
    if (rows.lost() > 0 && collection != kHZXCollectionPatches) {
      qWarning("[WARN]: The repaired library lost %lld of %lld entries of %s.", static_cast<long long>(rows.lost()),
               static_cast<long long>(std::max(rows.inTable, rows.inIndex)), collection.c_str());
    }
  }
  presentLater(alert);
}

// Works in two transactions: the first collects the keys of outdated summaries, the second reads
// each of those patches whole and stores it again through storePatch(). Entries with no summary,
// or one that cannot be decoded, are passed over here; patchSummaries() reads the patch itself for
// those.
void HZXLibrary::upgradePatchSummaries() {
  auto db = database();
  if (!db || !db->isOpen()) return;
  // Summaries of an older layout lack the author: each such patch is read once and its summary stored anew.
  std::vector<std::string> stale;
  // Only keys are gathered during the walk, so the collection is not changed while it is being
  // enumerated.
  db->write([&](HZXDatabaseTransaction& t) {
    t.enumerateKeysAndMetadata(kHZXCollectionPatches, [&](const std::string& key, const KVValue& metadata) {
      if (!metadata) return true;
      const auto summary = HZXPatchSummary::decode(*metadata);
      if (summary && summary->layout < HZXPatchSummary::kLayout) stale.push_back(key);
      return true;
    });
  });
  if (stale.empty()) return;
  db->write([&](HZXDatabaseTransaction& t) {
    for (const std::string& key : stale) {
      // A patch that cannot be decoded is skipped and keeps its stored bytes and its old summary.
      if (auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches)) storePatch(t, patch);
    }
  });
}

// Switches off queued alerts and pending answers: presentLater() holds a weak pointer to this flag
// and tests its value before it touches the library.
HZXLibrary::~HZXLibrary() { *alive_ = false; }

// Gives null once the delegate is gone, as well as when the delegate has no database. Methods ask
// anew instead of keeping the pointer as a member, so they follow whatever database the delegate
// has now.
std::shared_ptr<HZXDatabase> HZXLibrary::database() const {
  auto delegate = delegate_.lock();
  return delegate ? delegate->database() : nullptr;
}

void HZXLibrary::setAlerts(std::shared_ptr<HZXLibraryAlerts> alerts) {
  // Null installs the logging alerts, as in the constructor, so alerts_ is never null and is used
  // without a test.
  alerts_ = alerts ? std::move(alerts) : std::make_shared<HZXLoggingLibraryAlerts>();
}

// ---- alerts -----------------------------------------------------------------------------------------------------

void HZXLibrary::presentLater(HZXAlert alert, HZXAlertCompletion completion) const {
  // Queued on the main queue so that it runs after the current work, not inside it.
  // A sheet may answer long after; neither the alert nor its answer reaches a library that is gone.
  std::weak_ptr<bool> alive = alive_;
  // A missing completion stays empty instead of being wrapped, so the presenter can still see that
  // no answer is wanted.
  HZXAlertCompletion guarded;
  if (completion) {
    guarded = [alive, completion = std::move(completion)](int code, const QString& text) {
      auto living = alive.lock();
      if (living && *living) completion(code, text);
    };
  }
  QRVNDispatch::dispatchAsyncToMainQueue([this, alive, alert = std::move(alert), guarded = std::move(guarded)] {
    auto living = alive.lock();
    // The captured this may be used only after this test, since the library can be destroyed while
    // the block waits in the queue.
    if (!living || !*living) return;
    alerts_->present(alert, guarded);
  });
}

// Asks whether to replace a library that would not open. With any answer but the first button the
// library stays closed, and later saves are turned away by ensureDatabaseReady().
void HZXLibrary::offerNewLibrary() {
  auto db = database();
  if (!db) return;
  HZXAlert alert;
  alert.style = HZXAlert::Style::Critical;
  alert.message = QStringLiteral("The patch library could not be opened.");
  alert.informativeText = QString::fromStdString(db->openError().message()) +
                          QStringLiteral(" Nothing will be saved to it. Start a new library to save patches again; the "
                                         "old file is kept, renamed, beside the new one.");
  alert.buttons = {QStringLiteral("Start a New Library"), QStringLiteral("Continue Without Saving")};
  presentLater(alert, [this](int code, const QString&) {
    if (code != HZXAlert::kFirstButton) return;
    auto db = database();
    // Checked again because the answer can come much later, when the database may be gone or
    // already open.
    if (!db || db->isOpen()) return;
    const QString kept = db->startNewLibraryKeepingOldFile();
    // Success is judged by isOpen() and not by the returned name, which may be empty although the
    // new library works.
    if (!db->isOpen()) {
      tellSaveFailed(QStringLiteral("A new library could not be made."));
      return;
    }
    // The name set must follow the database now in use, or new patches would be made unique
    // against names it does not hold.
    patchNames_ = gatherPatchNames();
    if (kept.isEmpty()) return;
    HZXAlert done;
    done.message = QStringLiteral("A new patch library was started.");
    done.informativeText = QStringLiteral("The old library file was kept as \"%1\".").arg(kept);
    presentLater(done);
  });
}

// After true, callers use database() without a null test. A closed database is reported to the
// user with `what` as the headline, so callers just return.
bool HZXLibrary::ensureDatabaseReady(const char* what) {
  auto db = database();
  if (!db) return false;  // no delegate or no database: nothing to do, nothing to report
  if (db->isOpen()) return true;
  tellSaveFailed(QString::fromUtf8(what));
  return false;
}

void HZXLibrary::tellSaveFailed(const QString& what) {
  auto db = database();
  HZXAlert alert;
  alert.style = HZXAlert::Style::Critical;
  alert.message = what;
  // When lastError() is ok no later operation has failed, so the explanation comes from the
  // attempt to open the database.
  if (db) alert.informativeText = QString::fromStdString(db->lastError().ok() ? db->openError().message()
                                                                                : db->lastError().message());
  qCritical("[ERROR]: %s %s", qUtf8Printable(alert.message), qUtf8Printable(alert.informativeText));
  presentLater(alert);
}

// ---- notifications ----------------------------------------------------------------------------------------------

void HZXLibrary::postPatchNotification(const char* name, const std::shared_ptr<Patch>& patch) {
  QVariantMap userInfo;
  // Observers get the caller's object itself, not the copy that addPatchRawObject() stored.
  userInfo.insert(QStringLiteral("patch"), QVariant::fromValue(patch));
  QRVNNotificationCenter::defaultCenter().post(QString::fromUtf8(name), this, userInfo);
}

void HZXLibrary::postImported(const std::vector<std::string>& uuids, bool silent) {
  QStringList ids;
  for (const std::string& uuid : uuids) ids << qs(uuid);
  QVariantMap userInfo;
  userInfo.insert(QStringLiteral("patchIds"), ids);
  userInfo.insert(QStringLiteral("silent"), silent);
  QRVNNotificationCenter::defaultCenter().post(QString::fromUtf8(HZX_PATCHES_IMPORTED_NOTIFICATION), this, userInfo);
}

// ---- reading ------------------------------------------------------------------------------------------------------

KVBytes HZXLibrary::metadataForPatch(const Patch& patch) { return HZXPatchSummary::fromPatch(patch).encode(); }

// Each write of a patch goes through here, so the object and its summary come from the same state
// and change in one transaction. A patch stored without its summary would have to be read whole
// for each listing.
void HZXLibrary::storePatch(HZXDatabaseTransaction& transaction, const std::shared_ptr<Patch>& patch) {
  transaction.setObject(patch, patch->uuid(), kHZXCollectionPatches, metadataForPatch(*patch));
}

// Presets are left out, so a user's patch may share its name with a preset. Patches without a name
// add nothing.
std::set<std::string> HZXLibrary::gatherPatchNames() const {
  std::set<std::string> names;
  for (const HZXPatchSummary& summary : patchSummaries()) {
    if (!summary.isPreset() && summary.name) names.insert(*summary.name);
  }
  return names;
}

// Lists the patches without decoding those that have a usable summary, which makes it lighter than
// patchList(). Although const, it may add ids to unreadable_.
std::vector<HZXPatchSummary> HZXLibrary::patchSummaries() const {
  std::vector<HZXPatchSummary> summaries;
  auto db = database();
  if (!db) return summaries;
  db->read([&](HZXDatabaseTransaction& t) {
    t.enumerateKeysAndMetadata(kHZXCollectionPatches, [&](const std::string& key, const KVValue& metadata) {
      std::optional<HZXPatchSummary> summary;
      if (metadata) summary = HZXPatchSummary::decode(*metadata);
      if (!summary) {
        // Stored without a summary (or an unknown one): read the patch itself. One that cannot be read is listed
        // all the same, marked: the library never hides a patch it holds.
        if (auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches)) {
          summary = HZXPatchSummary::fromPatch(*patch);
        } else {
          summary = HZXPatchSummary{};
          unreadable_.insert(key);
        }
      }
      // The key is the id that counts: it replaces whatever the summary carries, and is the only
      // id a blank summary made above would have.
      summary->uuid = key;
      // Taken from unreadable_ and not just from this pass: a patch with a good summary is marked
      // too, once patchWithID() or patchList() has failed to load it.
      summary->unreadable = unreadable_.count(key) != 0;
      summaries.push_back(std::move(*summary));
      return true;
    });
  });
  return summaries;
}

// Reads one patch and waits for it. An absent patch and one that is stored but not decodable both
// give null; hasKey() tells them apart, so that only the second raises a warning.
std::shared_ptr<Patch> HZXLibrary::patchWithID(const std::string& uuid) const {
  std::shared_ptr<Patch> patch;
  auto db = database();
  if (!db) return patch;
  bool stored = false;
  std::optional<HZXPatchSummary> summary;
  db->read([&](HZXDatabaseTransaction& t) {
    patch = t.objectForKey<Patch>(uuid, kHZXCollectionPatches);
    if (patch) return;
    stored = t.hasKey(uuid, kHZXCollectionPatches);
    if (const KVValue metadata = t.metadataForKey(uuid, kHZXCollectionPatches)) summary = HZXPatchSummary::decode(*metadata);
  });
  // Called after the read has finished, so marking the id and queuing the alert happen outside the
  // transaction.
  return patchRead(uuid, std::move(patch), stored, summary);
}

// Does the same lookup as patchWithID() without making the caller wait, and hands the result to
// done.
void HZXLibrary::readPatchWithID(const std::string& uuid, std::function<void(std::shared_ptr<Patch>)> done) const {
  auto db = database();
  if (!db) {
    // Queued even though the answer is already known, so done does not run before this method has
    // returned.
    QRVNDispatch::dispatchAsyncToMainQueue([done] { done(nullptr); });
    return;
  }
  struct Read {
    std::shared_ptr<Patch> patch;
    bool stored = false;
    std::optional<HZXPatchSummary> summary;
  };
  // Shared by both callbacks: the first fills it without touching the library, and the second
  // hands it to patchRead(), which changes unreadable_ and queues alerts.
  auto read = std::make_shared<Read>();
  std::weak_ptr<bool> alive = alive_;
  db->readInBackground(
      [read, uuid](HZXDatabaseTransaction& t) {
        read->patch = t.objectForKey<Patch>(uuid, kHZXCollectionPatches);
        if (read->patch) return;
        read->stored = t.hasKey(uuid, kHZXCollectionPatches);
        if (const KVValue metadata = t.metadataForKey(uuid, kHZXCollectionPatches)) read->summary = HZXPatchSummary::decode(*metadata);
      },
      [this, alive, read, uuid, done](bool) {
        // If the library is gone, done is not called at all. The success flag is not looked at: a
        // read that filled in nothing leaves the defaults, which give a null patch and no alert.
        if (!alive.lock()) return;
        done(patchRead(uuid, std::move(read->patch), read->stored, read->summary));
      });
}

// Common end of both lookups. Null with stored false means there is no such patch, and it passes
// through silently. Null with stored true puts the id in unreadable_, so that the next
// patchSummaries() marks it, and queues a warning named after the summary if there is one.
std::shared_ptr<Patch> HZXLibrary::patchRead(const std::string& uuid, std::shared_ptr<Patch> patch, bool stored,
                                             const std::optional<HZXPatchSummary>& summary) const {
  if (!patch && stored) {
    // Listed but not loadable: say so instead of doing nothing.
    unreadable_.insert(uuid);
    HZXAlert alert;
    alert.style = HZXAlert::Style::Warning;
    alert.message = QStringLiteral("The patch \"%1\" cannot be read.")
                        .arg(qs(summary ? summary->friendlyName() : std::string("Unnamed Patch")));
    alert.informativeText = QStringLiteral("It stays in the library as it is stored, but it cannot be opened: it may be "
                                           "damaged or come from a newer version of the application.");
    qWarning("[WARN]: %s", qUtf8Printable(alert.message));
    presentLater(alert);
  }
  return patch;
}

std::vector<std::shared_ptr<Patch>> HZXLibrary::patchList() const {
  std::vector<std::shared_ptr<Patch>> patches;
  auto db = database();
  if (!db) return patches;
  db->read([&](HZXDatabaseTransaction& t) {
    for (const std::string& key : t.allKeys(kHZXCollectionPatches)) {
      if (auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches)) {
        patches.push_back(std::move(patch));
        continue;
      }
      // A stored patch that cannot be decoded is listed as a stand-in marked unreadable, with what its summary says.
      auto standIn = Patch::make();
      standIn->setUuid(key);
      standIn->setUnreadable(true);
      if (const KVValue metadata = t.metadataForKey(key, kHZXCollectionPatches)) {
        if (auto summary = HZXPatchSummary::decode(*metadata)) {
          standIn->setName(summary->name);
          standIn->setPresetPackID(summary->presetPackID);
        }
      }
      unreadable_.insert(key);
      patches.push_back(std::move(standIn));
    }
  });
  return patches;
}

void HZXLibrary::removePatchName(const std::optional<std::string>& name) {
  if (name) patchNames_.erase(*name);
}

// ---- storing and removing ---------------------------------------------------------------------------------------

bool HZXLibrary::addPatchRawObject(const std::shared_ptr<Patch>& patch) {
  // Saves new and changed patches alike: the uuid is the key, so a known uuid replaces its entry.
  // After false, patchNames_ is unchanged and nothing has been posted, though the caller's patch
  // may already carry a new modified date.
  if (!patch) return false;
  if (patch->isUnreadable()) {
    // A stand-in holds nothing of the stored patch; saving it would replace the patch with an empty one.
    qWarning("[WARN]: The unreadable patch \"%s\" is not saved over its stored form.", patch->friendlyName().c_str());
    return false;
  }
  if (!ensureDatabaseReady("The patch could not be saved to the library.")) return false;
  patch->setModifiedDateToNow();
  patch->uuid();  // fixed before copying: a copy of a patch without one would make its own
  // The write stores this copy, while the notification and later callers go on with the original
  // object.
  auto stored = copyOf(*patch);
  if (!database()->write([&](HZXDatabaseTransaction& t) { storePatch(t, stored); })) {
    tellSaveFailed(QStringLiteral("The patch \"%1\" could not be saved to the library.").arg(qs(patch->friendlyName())));
    return false;
  }
  if (!patch->isPreset() && patch->name()) patchNames_.insert(*patch->name());
  // The stored form has just been replaced, so an earlier failure to load it no longer applies.
  unreadable_.erase(patch->uuid());
  postPatchNotification(HZX_PATCH_WRITTEN_NOTIFICATION, patch);
  return true;
}

bool HZXLibrary::removePatchRawObject(const std::shared_ptr<Patch>& patch) {
  if (!patch) return false;
  if (!ensureDatabaseReady("The patch could not be removed from the library.")) return false;
  const std::string uuid = patch->uuid();
  if (!database()->write([&](HZXDatabaseTransaction& t) { t.removeObjectForKey(uuid, kHZXCollectionPatches); })) {
    tellSaveFailed(QStringLiteral("The patch \"%1\" could not be removed from the library.").arg(qs(patch->friendlyName())));
    return false;
  }
  // Name and data folder go only after the database has dropped the entry; a failed write returns
  // earlier and leaves the patch listed with its data still in place.
  if (!patch->isPreset()) removePatchName(patch->name());
  patch->deletePatchDirectory();
  postPatchNotification(HZX_PATCH_REMOVED_NOTIFICATION, patch);
  return true;
}

// Works only for a patch that can be decoded. For an unreadable one patchWithID() gives null and
// queues its warning, the entry stays, and the result is false.
bool HZXLibrary::removePatchWithId(const std::string& uuid) {
  auto patch = patchWithID(uuid);
  return patch && removePatchRawObject(patch);
}

// Sets the flag on the patch as stored, not on an object being edited elsewhere, so other unsaved
// edits are not written along with it. Presets are left alone.
void HZXLibrary::saveOriginalPatchWithId(const std::string& uuid, bool saveVideoSourcesWithPatch) {
  auto patch = patchWithID(uuid);
  if (!patch || patch->isPreset()) return;
  patch->setSaveVideoSourcesWithPatch(saveVideoSourcesWithPatch);
  addPatchRawObject(patch);
}

// ---- naming -------------------------------------------------------------------------------------------------------

std::optional<std::string> HZXLibrary::uniquePatchNameFromName(const std::optional<std::string>& name) const {
  if (!name) return std::nullopt;
  // A free name comes back unchanged. The result is not reserved: it enters patchNames_ only when
  // addPatchRawObject() stores the patch, so two calls with no store between them can return the
  // same name.
  if (!patchNames_.count(*name)) return name;
  // The callback answers 1 for a free candidate and 0 for one already taken.
  const auto unique = QRVNStringExtensions::uniqueIncremented(qs(*name), [this](const QString& candidate) {
    return patchNames_.count(candidate.toStdString()) ? 0 : 1;
  });
  // With no free candidate the wanted name is used as it is. Patches are keyed by uuid, so a
  // repeated name overwrites nothing.
  if (!unique) return name;
  return unique->toStdString();
}

std::optional<std::string> HZXLibrary::duplicatePatchWithId(const std::string& uuid) {
  auto original = patchWithID(uuid);
  if (!original) return std::nullopt;
  auto duplicate = copyOf(*original);
  // Must come before the folder lookup and the save: under the old id the duplicate would be
  // stored over the original.
  duplicate->setUuid(HZXModelObject::generateNewID());
  duplicate->setName(uniquePatchNameFromName(original->name()));
  duplicate->setPresetPackID(std::nullopt);

  QRVNItemCopier copier;
  const QString target = dataFolderOf(duplicate);
  // The data is copied before the save, so it is in place when observers hear of the new patch. A
  // failed copy is only logged, and the duplicate is still stored.
  if (!target.isEmpty() && !copier.copyItem(dataFolderOf(original), target)) {
    qWarning("[WARN]: The data folder of \"%s\" could not be copied: %s", duplicate->friendlyName().c_str(),
             qUtf8Printable(copier.error()));
  }
  if (!addPatchRawObject(duplicate)) {
    // Without a stored patch nothing would refer to the copied folder, so it is deleted again.
    duplicate->deletePatchDirectory();
    return std::nullopt;
  }
  return duplicate->uuid();
}

// Returns at once; the work is done when the alert is answered. completion gets false on cancel,
// on an unchanged name and on a failed save, and is not called for a missing patch or a preset.
void HZXLibrary::renamePatchWithId(const std::string& uuid, std::function<void(bool changed)> completion) {
  auto patch = patchWithID(uuid);
  if (!patch || patch->isPreset()) return;
  HZXAlert alert;
  alert.message = QStringLiteral("Pick a new name for \"%1\":").arg(qs(patch->friendlyName()));
  alert.informativeText = QStringLiteral("No pressure.");
  alert.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel")};
  alert.asSheet = true;
  alert.hasTextField = true;
  alert.textFieldValue = qs(patch->friendlyName());
  presentLater(alert, [this, patch, completion = std::move(completion)](int code, const QString& text) {
    bool changed = false;
    if (code == HZXAlert::kFirstButton) {
      // An emptied field falls back to the friendly name, so a patch is not given an empty name.
      const std::string chosen = text.isEmpty() ? patch->friendlyName() : text.toStdString();
      // A patch without a name takes the chosen one even if the field was left as shown, because
      // the field then held only its friendlyName().
      if (!patch->name() || chosen != *patch->name()) {
        const std::optional<std::string> oldName = patch->name();
        // Freed before a unique name is sought, so the patch's own old name does not count as
        // taken. addPatchRawObject() registers the new name, and a failed save puts the old one
        // back below.
        removePatchName(oldName);
        patch->setName(uniquePatchNameFromName(chosen));
        changed = addPatchRawObject(patch);
        if (!changed) {
          patch->setName(oldName);  // not stored: the library keeps the old name
          if (oldName) patchNames_.insert(*oldName);
        }
      }
    }
    if (completion) completion(changed);
  });
}

// ---- author profile ---------------------------------------------------------------------------------------------

std::shared_ptr<Author> HZXLibrary::authorProfile() const {
  std::shared_ptr<Author> author;
  auto db = database();
  if (!db) return author;
  db->read([&](HZXDatabaseTransaction& t) { author = t.objectForKey<Author>(kHZXMainAuthorProfileKey, kHZXCollectionAuthors); });
  return author;
}

bool HZXLibrary::setAuthorProfile(const std::shared_ptr<Author>& author) {
  if (!author) return false;
  if (!ensureDatabaseReady("The author profile could not be saved.")) return false;
  if (!database()->write([&](HZXDatabaseTransaction& t) {
        // The profile has one fixed key, so saving replaces the earlier one. No metadata is stored
        // beside it.
        t.setObject(author, kHZXMainAuthorProfileKey, kHZXCollectionAuthors);
      })) {
    tellSaveFailed(QStringLiteral("The author profile could not be saved."));
    return false;
  }
  return true;
}

QAction* HZXLibrary::authorProfileMenuItem() {
  // Made without a parent, so the caller owns the action.
  auto* action = new QAction(QStringLiteral("Author Profile"));
  action->setShortcut(QKeySequence());
  // The library is the context of this connection, so Qt drops it when the library is destroyed
  // and the action then triggers nothing.
  QObject::connect(action, &QAction::triggered, this, [this] { showAuthorProfile(); });
  return action;
}

void HZXLibrary::showAuthorProfile() { alerts_->showAuthorProfile(*this); }

// ---- import -------------------------------------------------------------------------------------------------------

QStringList HZXLibrary::patchPathsInDirectory(const QString& folder) const {
  // When the file manager gives no list, the folder counts as one without packages.
  const QStringList files =
      QRVNFileManager::filesInDirectory(folder, QString::fromStdString(HZXGlobalSettings::patchExtension())).value_or(QStringList());
  QStringList paths;
  // Only relative names are joined to the folder: with folder "/x", "Lead" becomes "/x/Lead" while
  // "/y/Lead" stays as it is.
  for (const QString& file : files) paths << (QFileInfo(file).isAbsolute() ? file : QDir(folder).filePath(file));
  return paths;
}

QStringList HZXLibrary::sortedPackagePaths(const QStringList& paths) {
  // Packages by the patch extension (the document type of the packages this system writes), Z before A.
  const QString suffix = QLatin1Char('.') + QString::fromStdString(HZXGlobalSettings::patchExtension());
  QStringList packages;
  for (const QString& path : paths) {
    // Only the test uses this trimmed copy; the path is returned as given. If the suffix were
    // ".ext", "/x/Lead.EXT/" would be tested as "/x/Lead.EXT" and accepted.
    QString trimmed = path;
    while (trimmed.endsWith(QLatin1Char('/')) && trimmed.size() > 1) trimmed.chop(1);
    if (trimmed.endsWith(suffix, Qt::CaseInsensitive)) packages << path;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // A result above 0 puts the larger path first, so A, C, B becomes C, B, A. Whole paths are
  // compared, folders included, and paths that compare equal keep their given order.
  std::stable_sort(packages.begin(), packages.end(),
                   [&](const QString& a, const QString& b) { return collator.compare(a, b) > 0; });
  return packages;
}

// Reads a package into a patch that is not yet in the database, copying its data folder on the
// way. The caller must then either store the patch or, if copiedData is set, delete the folder. An
// unreadable package gives nullopt and fills `reason` if one was passed; a failed data copy is
// only logged.
std::optional<HZXLibrary::PreparedPatch> HZXLibrary::preparePackage(const QString& path,
                                                                     const std::optional<std::string>& presetPackID,
                                                                     QString* reason) {
  QRVNError error;
  auto patch = Patch::patchFromPackage(path.toStdString(), &error);
  if (!patch) {
    if (reason) {
      *reason = error.localizedDescription.empty() ? QStringLiteral("It holds no patch that can be read.")
                                                   : qs(error.localizedDescription);
    }
    return std::nullopt;
  }
  // With a new id for each import, the same package can be imported twice as two patches and
  // replaces no stored one.
  patch->setUuid(HZXModelObject::generateNewID());
  // Patches of a pack keep the names they came with, since presets are outside patchNames_; other
  // patches get a name that is still free.
  if (presetPackID) {
    patch->setPresetPackID(presetPackID);
  } else {
    patch->setName(uniquePatchNameFromName(patch->name()));
  }
  PreparedPatch prepared{patch, dataFolderOf(patch), false};
  if (!prepared.dataFolder.isEmpty()) {
    QRVNItemCopier copier;
    if (!copier.copyItem(QDir(path).filePath(QStringLiteral("patchData")), prepared.dataFolder)) {
      qWarning("[WARN]: The data of \"%s\" could not be copied: %s", qUtf8Printable(path), qUtf8Printable(copier.error()));
    }
    // Asked after a failed copy too, so a partly copied folder is also removed if the patch is not
    // stored.
    prepared.copiedData = copier.copiedAnything();
  }
  return prepared;
}

std::vector<std::string> HZXLibrary::importPatchesWithPaths(const QStringList& paths, bool silently,
                                                            const std::optional<std::string>& presetPackID) {
  std::vector<std::string> imported;
  std::string lastName;
  QStringList refused;  // "name": why, in import order
  // Each package is prepared and stored before the next is read. Saving registers its name, so a
  // second package called "Lead" in the same batch finds that name taken.
  for (const QString& path : sortedPackagePaths(paths)) {
    QString reason;
    std::optional<PreparedPatch> prepared = preparePackage(path, presetPackID, &reason);
    if (!prepared) {
      qWarning("[WARN]: The package \"%s\" was not imported: %s", qUtf8Printable(path), qUtf8Printable(reason));
      refused << QStringLiteral("\"%1\": %2").arg(QFileInfo(path).fileName(), reason);
      continue;
    }
    if (!addPatchRawObject(prepared->patch)) {  // the user has been told
      // Only a folder this import filled is deleted.
      if (prepared->copiedData) prepared->patch->deletePatchDirectory();
      continue;
    }
    imported.push_back(prepared->patch->uuid());
    lastName = prepared->patch->friendlyName();
  }
  // One notification for the whole batch, after the written notification of each stored patch. It
  // is sent even when nothing was imported.
  postImported(imported, silently);
  if (!silently) {
    // A sheet on the main window, after the work that imported (a drop) has returned: nothing waits for it.
    HZXAlert alert;
    alert.asSheet = true;
    // Only a single import is named; none or several give a count. Patches whose save failed
    // appear neither here nor among the refused, as they had their own alert.
    alert.message = imported.size() == 1 ? QStringLiteral("Successfully imported patch \"%1\".").arg(qs(lastName))
                                         : QStringLiteral("%1 patches imported.").arg(imported.size());
    if (!refused.isEmpty()) alert.informativeText = refusedPackagesText(refused);
    presentLater(alert);
  }
  return imported;
}

QString HZXLibrary::refusedPackagesText(const QStringList& refused) {
  QStringList lines;
  lines << (refused.size() == 1 ? QStringLiteral("1 package was not imported:")
                                : QStringLiteral("%1 packages were not imported:").arg(refused.size()));
  // If two more were refused than kRefusedPackagesListed, the first ones up to that limit are
  // listed and the last line says "and 2 more"; at exactly the limit that line is left out.
  for (qsizetype i = 0; i < refused.size() && i < kRefusedPackagesListed; ++i) lines << refused[i];
  if (refused.size() > kRefusedPackagesListed) {
    lines << QStringLiteral("and %1 more (the log names each).").arg(refused.size() - kRefusedPackagesListed);
  }
  return lines.join(QLatin1Char('\n'));
}

// Installs or updates a preset pack from a folder: it checks the plist and the database, compares
// versions, prepares the new patches, swaps old for new in one transaction, and last deletes the
// old data and tells observers. The returns before the patches are prepared leave database and
// data folders as they were.
void HZXLibrary::importPresetsFromDirectory(const QString& folder) {
  if (!QRVNFileManager::isDirectory(folder)) {
    qCritical("[ERROR]: %s", qUtf8Printable(QStringLiteral("Importing Presets: Invalid source directory given: %1").arg(folder)));
    return;
  }
  auto pack = PresetPack::presetPackFromPlist(QDir(folder).filePath(QStringLiteral("presets.plist")).toStdString());
  // Model version 2 is accepted, 3 and above are refused. Tested before the packID, so a newer
  // pack gets this message even if no packID was found in it.
  if (pack && pack->hzxModelVersion() >= 3) {
    HZXAlert alert;
    alert.style = HZXAlert::Style::Warning;
    alert.message = QStringLiteral("Sorry, this preset pack can't be imported.");
    alert.informativeText = QStringLiteral("It looks like it was created with a newer version of %1.")
                                .arg(QString::fromStdString(HZXGlobalSettings::appName()));
    presentLater(alert);
    return;
  }
  if (!pack || !pack->packID() || pack->packID()->empty()) {
    qCritical("[ERROR]: %s", "Importing Presets: preset.plist has no packID");
    return;
  }
  const std::string packID = *pack->packID();
  auto db = database();
  if (!db) return;
  if (!db->isOpen()) {
    // The user was told when the library could not be opened; installing waits for a library that works.
    qWarning("[WARN]: Importing Presets: the library is not open; %s is not installed.", packID.c_str());
    return;
  }
  if (database()->isReadOnly()) {
    // The user was told once, when the library opened, that nothing can be saved.
    qWarning("[WARN]: Importing Presets: the library cannot be written; %s is not installed.", packID.c_str());
    return;
  }

  // Is it missing or older? Only then is anything read from the pack's patches.
  std::shared_ptr<PresetPack> installed;
  bool readOk = database()->read([&](HZXDatabaseTransaction& t) {
    installed = t.objectForKey<PresetPack>(packID, kHZXCollectionPresetPacks);
  });
  // A failed read does not mean "not installed"; going on could start replacing a version that is
  // just as new.
  if (!readOk) return;
  // An installed version 4 stops a pack of version 4 or 3, while version 5 goes on.
  if (installed && installed->version() >= pack->version()) return;  // same or newer installed: nothing changes

  // Read the new version's patches first; the installed version stays untouched until they are all ready.
  std::vector<PreparedPatch> fresh;
  // Passing the packID marks each patch as part of the pack and keeps its name. A package that
  // cannot be read is logged and left out, and the others are still installed.
  for (const QString& path : sortedPackagePaths(patchPathsInDirectory(QDir(folder).filePath(QStringLiteral("patches"))))) {
    QString reason;
    if (auto prepared = preparePackage(path, packID, &reason)) {
      fresh.push_back(std::move(*prepared));
    } else {
      qWarning("[WARN]: Importing Presets: the package \"%s\" was not read: %s", qUtf8Printable(path), qUtf8Printable(reason));
    }
  }
  // Until the transaction, the copied data folders are the only lasting effect, so deleting them
  // undoes the preparation.
  auto discardFresh = [&] {
    for (const PreparedPatch& prepared : fresh) {
      if (prepared.copiedData) prepared.patch->deletePatchDirectory();
    }
  };
  // Without this stop, the transaction would replace the installed patches with an empty pack.
  if (fresh.empty()) {
    qCritical("[ERROR]: Importing Presets: no patch of the pack %s could be read; the installed pack is kept.",
              packID.c_str());
    return;
  }

  // One transaction: the new patches and the pack record in, the old version's patches out.
  std::vector<std::shared_ptr<Patch>> removed;
  std::vector<std::string> uuids;
  for (PreparedPatch& prepared : fresh) {
    prepared.patch->setModifiedDateToNow();
    uuids.push_back(prepared.patch->uuid());
  }
  // The record gets the newly generated ids, because the next update finds the patches it must
  // remove through them.
  pack->setPatchIDs(uuids);
  bool superseded = false;
  const bool stored = database()->write([&](HZXDatabaseTransaction& t) {
    // The version is compared again inside the write, because the first comparison was made before
    // the packages were read and may be out of date.
    auto current = t.objectForKey<PresetPack>(packID, kHZXCollectionPresetPacks);
    if (current && current->version() >= pack->version()) {
      superseded = true;  // installed meanwhile
      t.rollback();
      return;
    }
    if (current) {
      for (const std::string& old : current->patchIDs()) {
        if (auto patch = t.objectForKey<Patch>(old, kHZXCollectionPatches)) {
          // Kept for the steps after the write, which need the name, the folder and the object
          // itself when the entry can no longer be read.
          removed.push_back(patch);
          t.removeObjectForKey(old, kHZXCollectionPatches);
        }
      }
    }
    for (const PreparedPatch& prepared : fresh) storePatch(t, copyOf(*prepared.patch));
    // Written in the same transaction as the patches, so the record does not list ids whose
    // patches were not stored.
    t.setObject(pack, packID, kHZXCollectionPresetPacks);
  });
  if (!stored || superseded) {
    discardFresh();  // the installed pack is as it was
    if (!stored) tellSaveFailed(QStringLiteral("The preset pack could not be installed."));
    return;
  }
  // Waits for the successful write, because a rollback could not bring a deleted folder back.
  for (const auto& patch : removed) {
    if (!patch->isPreset()) removePatchName(patch->name());
    patch->deletePatchDirectory();
    postPatchNotification(HZX_PATCH_REMOVED_NOTIFICATION, patch);
  }
  // Observers hear of the removals first, then of each new patch, and last of the import as a
  // whole, marked silent; by then the database already holds the final state.
  for (const PreparedPatch& prepared : fresh) postPatchNotification(HZX_PATCH_WRITTEN_NOTIFICATION, prepared.patch);
  postImported(uuids, true);
}
