/*
 * Runs the patch library against real database files, packages and data folders in a temporary
 * directory, with a fake that records alerts and supplies the answers. Tests store or import
 * patches, then compare what the library returns, which notifications it posts and what the user
 * is told. Alerts and rename sheets run later on the main queue, so runMainQueue() has to come
 * before a look at alerts->shown. reopen() plays a new launch on the same file, and because one
 * alerts object outlives it, recorded alerts add up until a test clears them.
 */
#include "tests/engine/model/library/HZXLibraryTestSupport.h"

#include <QAction>
#include <QFileInfo>

#include <algorithm>

using namespace librarytest;

namespace {

class HZXLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are global settings, so they are set before reopen() builds a library. The tests rely
    // on both: packages end in ".vexelPatch" and alert texts name Vexel.
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    databasePath = QString::fromStdString(dir.file("Vexel.storedata"));
    reopen();
  }
  void reopen() {
    // The old objects are released before the file is opened again. Plain assignment would open
    // the new database while the library and delegate still held the old one.
    library.reset();
    delegate.reset();
    database.reset();
    database = HZXDatabase::databaseWithURL(databasePath);
    delegate = std::make_shared<StaticDelegate>(database);
    library = std::make_unique<HZXLibrary>(delegate, alerts);
  }
  std::shared_ptr<Patch> stored(const std::string& name) {
    auto patch = makePatch(name);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The caller gets its own object back, not the stored copy; the
    // uuid links the two.
    EXPECT_TRUE(library->addPatchRawObject(patch));
    return patch;
  }
  QString folder(const QString& name) {
    const QString path = QString::fromStdString(dir.file(name.toStdString()));
    QDir().mkpath(path);
    return path;
  }
  static QString dataFolder(const std::shared_ptr<Patch>& patch) {
    const auto folder = Patch::patchDirectoryForModelObjectNoCreate(patch);
    // No folder gives an empty string. A path built from that, such as data + "/previews", would
    // start at the file system root, which is why the removal test asserts that it is not empty
    // first.
    return folder ? QString::fromStdString(folder->string()) : QString();
  }

  // Declared first and so destroyed last: library, delegate and database are gone before the
  // folder that holds their file.
  TempDir dir;
  QString databasePath;
  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
  std::shared_ptr<HZXDatabase> database;
  std::shared_ptr<StaticDelegate> delegate;
  std::unique_ptr<HZXLibrary> library;
};

// ---- names -------------------------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, takenNamesGetTheNextFreeNumber) {
  for (const char* name : {"Patch", "Patch 2", "Take 9", "Mix 1.5", "Trail 10"}) stored(name);
  struct Case {
    std::optional<std::string> asked, given;
  } cases[] = {
      {"Fresh", "Fresh"},           {"Patch", "Patch 3"},       {"Patch 2", "Patch 3"}, {"Take 9", "Take 10"},
      {"Mix 1.5", "Mix 1.5 2"},     {"Trail 10", "Trail 11"},  {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(library->uniquePatchNameFromName(c.asked), c.given) << c.asked.value_or("<none>");
}

TEST_F(HZXLibraryTest, namesInUseAreGatheredFromTheDatabaseWithoutPresetsOrUnnamedPatches) {
  stored("Lead");
  stored("Bass");
  // A pack ID is what makes a patch a preset; the tests set nothing else for it.
  auto preset = makePatch("Factory Sweep");
  preset->setPresetPackID(std::string("pack"));
  library->addPatchRawObject(preset);
  library->addPatchRawObject(makePatch(std::nullopt));
  EXPECT_EQ(library->patchNames(), (std::set<std::string>{"Lead", "Bass"}));
  // The second check runs on a new library object, so the names must come from the file and not
  // from what the first one remembered.
  reopen();
  EXPECT_EQ(library->patchNames(), (std::set<std::string>{"Lead", "Bass"}));
}

TEST_F(HZXLibraryTest, storeFileLivesInTheApplicationFilesFolderUnderTheApplicationName) {
  const auto path = HZXDatabase::applicationDatabasePath();
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->endsWith("/com.Quorvane.Vexel/Vexel.storedata")) << path->toStdString();
}

// ---- store, read, remove ---------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, storingKeepsACopyUnderTheUuidAndAnnouncesIt) {
  NotificationLog written(HZX_PATCH_WRITTEN_NOTIFICATION, library.get());
  auto patch = makePatch("Lead");
  ASSERT_TRUE(library->addPatchRawObject(patch));
  ASSERT_TRUE(patch->dateModified());
  ASSERT_TRUE(patch->dateCreated());
  patch->setName(std::string("changed after storing"));  // the stored copy is not the caller's object

  auto read = library->patchWithID(patch->uuid());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), std::optional<std::string>("Lead"));
  EXPECT_EQ(read->modules().size(), 2u);
  ASSERT_EQ(written.received.size(), 1u);
  // The notification carries the very object the caller passed in, although the database holds a
  // separate copy with the earlier name.
  EXPECT_EQ(patchFromNotification(written.received[0]), patch);

  // Storing under the same uuid replaces it and keeps its place in the list.
  stored("Second");
  // The object read back still has the same uuid, so storing it updates the first entry. A new
  // entry would have put "Lead v2" after "Second" and made three.
  read->setName(std::string("Lead v2"));
  library->addPatchRawObject(read);
  std::vector<std::string> names;
  for (const auto& p : library->patchList()) names.push_back(p->friendlyName());
  EXPECT_EQ(names, (std::vector<std::string>{"Lead v2", "Second"}));
}

TEST_F(HZXLibraryTest, listingNamesAndDatesDecodesNoPatch) {
  // A database whose archive reader counts what it decodes.
  auto decodes = std::make_shared<int>(0);
  HZXDatabase::Options options;
  // The default codec is kept and wrapped, so patches decode as usual and the counter is the only
  // difference.
  auto inner = options.codec.decode;
  options.codec.decode = [decodes, inner](const KVBytes& bytes) {
    ++*decodes;
    return inner(bytes);
  };
  database = HZXDatabase::databaseWithURL(databasePath, options);
  delegate = std::make_shared<StaticDelegate>(database);
  library = std::make_unique<HZXLibrary>(delegate, alerts);
  for (int i = 0; i < 20; ++i) stored("Patch " + std::to_string(i));
  auto preset = makePatch("Preset");
  preset->setPresetPackID(std::string("pack"));
  library->addPatchRawObject(preset);

  *decodes = 0;
  const std::vector<HZXPatchSummary> summaries = library->patchSummaries();
  HZXLibrary again(delegate, alerts);  // gathering names at creation lists too
  EXPECT_EQ(*decodes, 0);
  // 20 patches and one preset give 21 summaries in the order they were stored, which puts the
  // preset at index 20. The names hold only the 20 ordinary patches.
  ASSERT_EQ(summaries.size(), 21u);
  EXPECT_EQ(summaries[3].name, std::optional<std::string>("Patch 3"));
  EXPECT_TRUE(summaries[3].dateModified.has_value());
  EXPECT_TRUE(summaries[20].isPreset());
  EXPECT_EQ(again.patchNames().size(), 20u);
}

TEST_F(HZXLibraryTest, removingDeletesEntryNameAndDataFolderBeforeAnnouncing) {
  auto patch = stored("Doomed");
  const QString data = dataFolder(patch);
  ASSERT_FALSE(data.isEmpty());
  QDir().mkpath(data + "/previews");
  writeFile((data + "/previews/mainOut.jpg").toStdString(), "preview");

  bool folderGoneWhenAnnounced = false;
  auto observation = QRVNNotificationCenter::defaultCenter().addObserver(
      HZX_PATCH_REMOVED_NOTIFICATION, library.get(),
      [&](const QRVNNotification&) { folderGoneWhenAnnounced = !QFileInfo::exists(data); });
  EXPECT_TRUE(library->removePatchWithId(patch->uuid()));
  EXPECT_TRUE(folderGoneWhenAnnounced);
  EXPECT_FALSE(library->patchWithID(patch->uuid()));
  EXPECT_FALSE(library->patchNames().count("Doomed"));
  EXPECT_FALSE(library->removePatchWithId(patch->uuid()));  // absent: nothing
}

TEST_F(HZXLibraryTest, patchControllersAreStoredAndRemovedByTheirModel) {
  // The library accepts a pointer to any type with a modelObject() that gives the patch, which is
  // why a local struct will do here. A null controller is refused with false instead of being
  // dereferenced.
  struct Controller {
    std::shared_ptr<Patch> model;
    std::shared_ptr<Patch> modelObject() const { return model; }
  };
  auto controller = std::make_shared<Controller>(Controller{makePatch("Running")});
  EXPECT_TRUE(library->addPatch(controller));
  EXPECT_TRUE(library->patchWithID(controller->model->uuid()));
  EXPECT_TRUE(library->patchNames().count("Running"));
  EXPECT_TRUE(library->removePatch(controller));
  EXPECT_FALSE(library->patchWithID(controller->model->uuid()));
  EXPECT_FALSE(library->addPatch(std::shared_ptr<Controller>()));
  EXPECT_FALSE(library->removePatch(std::shared_ptr<Controller>()));
}

TEST_F(HZXLibraryTest, savingTheOriginalSetsItsVideoSourceFlagButNeverTouchesPresets) {
  auto patch = stored("Mine");
  library->saveOriginalPatchWithId(patch->uuid(), true);
  EXPECT_TRUE(library->patchWithID(patch->uuid())->saveVideoSourcesWithPatch());
  auto preset = makePatch("Theirs");
  preset->setPresetPackID(std::string("pack"));
  library->addPatchRawObject(preset);
  library->saveOriginalPatchWithId(preset->uuid(), true);
  // The call on the preset reports nothing; only reading the patch again shows that its flag was
  // left alone.
  EXPECT_FALSE(library->patchWithID(preset->uuid())->saveVideoSourcesWithPatch());
}

// ---- duplicate and rename ---------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, duplicateGetsNewUuidUniqueNameAndCopiedDataFolder) {
  auto patch = stored("Lead");
  const QString data = dataFolder(patch);
  QDir().mkpath(data + "/previews");
  writeFile((data + "/previews/mainOut.jpg").toStdString(), "preview");

  const auto copyId = library->duplicatePatchWithId(patch->uuid());
  ASSERT_TRUE(copyId);
  EXPECT_NE(*copyId, patch->uuid());
  auto copy = library->patchWithID(*copyId);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), std::optional<std::string>("Lead 2"));
  // The file was put into the original's folder after storing, so finding it under the copy proves
  // that the folder contents were duplicated, not just the database entry.
  EXPECT_EQ(readFile((dataFolder(copy) + "/previews/mainOut.jpg").toStdString()), "preview");
  EXPECT_EQ(library->patchList().size(), 2u);
}

TEST_F(HZXLibraryTest, duplicateOfAPresetIsAnOrdinaryPatch) {
  auto preset = makePatch("Factory Sweep");
  preset->setPresetPackID(std::string("pack"));
  library->addPatchRawObject(preset);
  const auto copyId = library->duplicatePatchWithId(preset->uuid());
  ASSERT_TRUE(copyId);
  EXPECT_FALSE(library->patchWithID(*copyId)->isPreset());
  // The copy keeps the name without a number: names of presets do not count as taken, so "Factory
  // Sweep" was still free.
  EXPECT_TRUE(library->patchNames().count("Factory Sweep"));
}

TEST_F(HZXLibraryTest, renameAsksOnASheetAndStoresAUniqueName) {
  auto lead = stored("Lead");
  stored("Bass");
  struct Case {
    const char* title;
    RecordingAlerts::Answer answer;
    bool changed;
    std::string name;
  } cases[] = {
      {"new name", {HZXAlert::kFirstButton, "Pad"}, true, "Pad"},
      {"same name", {HZXAlert::kFirstButton, "Pad"}, false, "Pad"},
      {"taken name", {HZXAlert::kFirstButton, "Bass"}, true, "Bass 2"},
      {"cancelled", {HZXAlert::kSecondButton, "Ignored"}, false, "Bass 2"},
      {"empty text keeps the shown name", {HZXAlert::kFirstButton, ""}, false, "Bass 2"},
  };
  for (const Case& c : cases) {
    // A fresh log for each row means the count below covers that row alone: one write for a
    // change, none otherwise.
    NotificationLog written(HZX_PATCH_WRITTEN_NOTIFICATION, library.get());
    alerts->answers.push_back(c.answer);
    // Empty means that the completion has not run yet, which a plain bool could not tell from a
    // result of false.
    std::optional<bool> changed;
    library->renamePatchWithId(lead->uuid(), [&](bool result) { changed = result; });
    EXPECT_FALSE(changed) << c.title << ": the sheet runs later, on the main queue";
    runMainQueue();
    ASSERT_TRUE(changed) << c.title;
    EXPECT_EQ(*changed, c.changed) << c.title;
    EXPECT_EQ(library->patchWithID(lead->uuid())->name(), std::optional<std::string>(c.name)) << c.title;
    EXPECT_EQ(written.received.size(), c.changed ? 1u : 0u) << c.title;
  }
  const HZXAlert& sheet = alerts->shown.back();
  EXPECT_EQ(sheet.message, "Pick a new name for \"Bass 2\":");
  EXPECT_EQ(sheet.informativeText, "No pressure.");
  EXPECT_EQ(sheet.buttons, (QStringList{"Save", "Cancel"}));
  EXPECT_TRUE(sheet.asSheet && sheet.hasTextField);
  EXPECT_EQ(sheet.textFieldValue, "Bass 2");
  // The patch's former names, "Lead" and "Pad", are free again; only its current name is in use
  // beside "Bass".
  EXPECT_EQ(library->patchNames(), (std::set<std::string>{"Bass", "Bass 2"}));
}

TEST_F(HZXLibraryTest, renameOfAPresetOrAnAbsentPatchDoesNothing) {
  auto preset = makePatch("Factory");
  preset->setPresetPackID(std::string("pack"));
  library->addPatchRawObject(preset);
  bool called = false;
  library->renamePatchWithId(preset->uuid(), [&](bool) { called = true; });
  library->renamePatchWithId("NO-SUCH-UUID", [&](bool) { called = true; });
  runMainQueue();
  // The completion is not called even with false, so a caller must not wait for it when the patch
  // is a preset or absent.
  EXPECT_FALSE(called);
  EXPECT_TRUE(alerts->shown.empty());
}

// ---- import ------------------------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, importingTheSamePackageTwiceGivesTwoPatches) {
  auto original = makePatch("Imported");
  const std::string packageUuid = original->uuid();
  const QString package = writePackage(folder("incoming"), "Imported", original, "preview bytes");
  NotificationLog imported(HZX_PATCHES_IMPORTED_NOTIFICATION, library.get());

  const auto first = library->importPatchesWithPaths({package});
  const auto second = library->importPatchesWithPaths({package});
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first[0], second[0]);
  // Taking the package's own uuid would make the second import overwrite the first, as storing
  // under a known uuid replaces the entry.
  EXPECT_NE(first[0], packageUuid) << "an imported patch never takes the uuid stored in the package";
  EXPECT_EQ(library->patchWithID(first[0])->name(), std::optional<std::string>("Imported"));
  EXPECT_EQ(library->patchWithID(second[0])->name(), std::optional<std::string>("Imported 2"));
  EXPECT_EQ(readFile((dataFolder(library->patchWithID(second[0])) + "/previews/mainOut.jpg").toStdString()),
            "preview bytes");

  ASSERT_EQ(imported.received.size(), 2u);
  EXPECT_EQ(imported.received[0].value("patchIds").toStringList(), QStringList{QString::fromStdString(first[0])});
  EXPECT_FALSE(imported.received[0].value("silent").toBool());
  runMainQueue();
  // The alerts of both imports wait on the main queue and are recorded in order. Each shows the
  // name the patch got in the library, hence "Imported 2" for the second.
  ASSERT_EQ(alerts->shown.size(), 2u);
  EXPECT_EQ(alerts->shown[0].message, "Successfully imported patch \"Imported\".");
  EXPECT_EQ(alerts->shown[1].message, "Successfully imported patch \"Imported 2\".");
}

TEST_F(HZXLibraryTest, importSkipsUnreadablePackagesAndOtherFilesAndGoesZToA) {
  const QString incoming = folder("incoming");
  const QString a = writePackage(incoming, "alpha", makePatch("Alpha"));
  const QString b = writePackage(incoming, "Beta", makePatch("Beta"));
  const QString broken = incoming + "/broken.vexelPatch";
  QDir().mkpath(broken);
  writeFile((broken + "/patch.plist").toStdString(), "<plist>not really");
  const QString other = incoming + "/notes.txt";
  writeFile(other.toStdString(), "text");
  NotificationLog imported(HZX_PATCHES_IMPORTED_NOTIFICATION, library.get());

  const auto ids = library->importPatchesWithPaths({a, broken, other, b}, true);
  ASSERT_EQ(ids.size(), 2u);
  // Packages are taken from Z to A without regard to case. By character code 'a' (97) comes after
  // 'B' (66), so a case-sensitive order would have put "alpha" first.
  EXPECT_EQ(library->patchWithID(ids[0])->name(), std::optional<std::string>("Beta"));
  EXPECT_EQ(library->patchWithID(ids[1])->name(), std::optional<std::string>("Alpha"));
  // A silent import leaves out the alert but still posts its notification, with the flag set so
  // that observers can tell.
  EXPECT_TRUE(imported.received.at(0).value("silent").toBool());
  runMainQueue();
  EXPECT_TRUE(alerts->shown.empty()) << "a silent import shows nothing";

  library->importPatchesWithPaths({broken});
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "0 patches imported.");
  // One notification came from the silent import above and one from this import of nothing.
  EXPECT_EQ(imported.received.size(), 2u) << "announced also when nothing was imported";
}

// Hostile and unreadable packages: each refused one is named with the reader's reason, in the import alert (the
// first few, the rest counted) and in the log.
TEST_F(HZXLibraryTest, refusedPackagesAreNamedWithTheReadersReasonInTheAlertAndTheLog) {
  const QString incoming = folder("incoming");
  const auto hostile = [&](const QString& name, const std::string& archive) {
    const QString package = incoming + "/" + name + ".vexelPatch";
    QDir().mkpath(package);
    // An empty archive string writes no patch.plist at all, which makes the "no archive" case a
    // bare folder.
    if (!archive.empty()) writeFile((package + "/patch.plist").toStdString(), archive);
    return package;
  };
  // The 600 opening brackets are all closed again, so the text is well-formed JSON and only its
  // depth can be the reason for refusal.
  const std::string deep = "{\"$class\":\"Patch\",\"name\":" + std::string(600, '[') + std::string(600, ']') + "}";
  struct Refused {
    QString package;
    const char* reason;  // part of what the reader says
  };
  // The leading letters run from g down to a, so the vector is already in the library's Z to A
  // order and entry i can be compared with alert line i + 1.
  const std::vector<Refused> refused = {
      {hostile("g cut off", R"({"$class":"Patch","modules":[1,)"), "neither a property list nor JSON"},
      {hostile("f too deep", deep), "nested too deeply"},
      {hostile("e not a patch", R"({"$class":"Module","name":"x"})"), "not a Patch"},
      {hostile("d no archive", ""), "patch.plist"},
      {hostile("c garbage", "<plist>not really"), "neither a property list nor JSON"},
      {hostile("b a list", "[]"), "not a Patch"},
      {hostile("a <img src=x><b>BOLD</b>", "{}"), ""},
  };
  const QString good = writePackage(incoming, "Good", makePatch("Good"));
  QStringList logged;
  // The message handler is a plain function pointer, so its lambda cannot capture. A static
  // pointer can be reached without a capture and leads it to the local list.
  static QStringList* sink = nullptr;
  sink = &logged;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (sink) sink->append(text);
  });
  QStringList paths{good};
  for (const Refused& r : refused) paths << r.package;
  const auto ids = library->importPatchesWithPaths(paths);
  qInstallMessageHandler(previous);
  // Cleared once the earlier handler is back, so the static does not keep pointing at a local list
  // that is about to go away.
  sink = nullptr;
  ASSERT_EQ(ids.size(), 1u);
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "Successfully imported patch \"Good\".");
  const QStringList lines = alerts->shown[0].informativeText.split('\n');
  // One heading, five packages and one closing line make 7. Of the 7 refused packages, 7 - 5 = 2
  // are left for the closing line.
  ASSERT_EQ(lines.size(), 7) << alerts->shown[0].informativeText.toStdString();
  EXPECT_EQ(lines[0], "7 packages were not imported:");
  EXPECT_EQ(lines[6], "and 2 more (the log names each).");
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const QString name = QFileInfo(refused[i].package).fileName();
    SCOPED_TRACE(name.toStdString());
    QRVNError error;
    // Calling the reader directly gives the exact reason to look for, so the alert and log checks
    // need no second copy of its wording.
    EXPECT_FALSE(Patch::patchFromPackage(refused[i].package.toStdString(), &error));
    const QString reason = QString::fromStdString(error.localizedDescription);
    EXPECT_TRUE(reason.contains(refused[i].reason)) << reason.toStdString();
    // Z to A: the first five are listed, each with its reason.
    if (i < 5) {
      EXPECT_EQ(lines[static_cast<qsizetype>(i) + 1], QStringLiteral("\"%1\": %2").arg(name, reason));
    }
    const bool inLog = std::any_of(logged.begin(), logged.end(), [&](const QString& line) {
      // Path, reason and verdict must stand in the same log line; spread over several lines they
      // would not tell which package failed for which reason.
      return line.contains(refused[i].package) && line.contains(reason) && line.contains("was not imported");
    });
    EXPECT_TRUE(inLog);
  }
}

// A name of 100,000 characters is kept whole by the library; alerts elide it where they show it.
TEST_F(HZXLibraryTest, aVeryLongNameIsKeptWhole) {
  const std::string name(100000, 'W');
  const QString package = writePackage(folder("incoming"), "Long", makePatch(name));
  const auto ids = library->importPatchesWithPaths({package});
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(library->patchWithID(ids[0])->name(), std::optional<std::string>(name));
  const auto summaries = library->patchSummaries();
  ASSERT_EQ(summaries.size(), 1u);
  // The summary and the set of names in use are read separately from the patch itself, so each is
  // checked for a shortened name.
  EXPECT_EQ(summaries[0].name, std::optional<std::string>(name));
  EXPECT_TRUE(library->patchNames().count(name));
}

TEST_F(HZXLibraryTest, importedDataFolderNeverFollowsLinksOutOfThePackage) {
  const QString incoming = folder("incoming");
  const QString package = writePackage(incoming, "Sneaky", makePatch("Sneaky"), "preview");
  writeFile(dir.file("secret.txt"), "user's secret");
  // The link sits beside a regular preview in the package, so the import has one file to copy and
  // one entry to leave out.
  std::filesystem::create_symlink(dir.file("secret.txt"), (package + "/patchData/previews/steal.jpg").toStdString());
  const auto ids = library->importPatchesWithPaths({package}, true);
  ASSERT_EQ(ids.size(), 1u);
  const QString data = dataFolder(library->patchWithID(ids[0]));
  EXPECT_TRUE(QFileInfo::exists(data + "/previews/mainOut.jpg"));
  // Two ways of getting this wrong are covered: exists() finds a copy of the target's contents or
  // a working link, while isSymLink() also finds a link whose target is gone.
  EXPECT_FALSE(QFileInfo(data + "/previews/steal.jpg").exists() || QFileInfo(data + "/previews/steal.jpg").isSymLink());
}

// ---- preset packs ------------------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, presetPackIsInstalledWhenMissingAndLeftAloneWhenSameOrNewer) {
  const QString v2 = writePresetPack(folder("v2"), "com.vexel.factory", 2, {"Sweep", "Pulse"});
  library->importPresetsFromDirectory(v2);
  auto presets = library->patchSummaries();
  ASSERT_EQ(presets.size(), 2u);
  for (const auto& summary : presets) EXPECT_EQ(summary.presetPackID, std::optional<std::string>("com.vexel.factory"));
  EXPECT_TRUE(library->patchNames().empty()) << "presets never enter the names in use";

  // Same version again, and an older one: nothing changes and nothing is posted.
  const QString v1 = writePresetPack(folder("v1"), "com.vexel.factory", 1, {"Old"});
  // The logs start after the first install, so whatever they record comes from the two repeated
  // imports. Version 2 is not newer than 2, and 1 is older, so both must do nothing.
  NotificationLog written(HZX_PATCH_WRITTEN_NOTIFICATION, library.get());
  NotificationLog removed(HZX_PATCH_REMOVED_NOTIFICATION, library.get());
  NotificationLog imported(HZX_PATCHES_IMPORTED_NOTIFICATION, library.get());
  library->importPresetsFromDirectory(v2);
  library->importPresetsFromDirectory(v1);
  EXPECT_EQ(library->patchSummaries().size(), 2u);
  EXPECT_TRUE(written.received.empty() && removed.received.empty() && imported.received.empty());
}

TEST_F(HZXLibraryTest, newerPresetPackReplacesTheOldVersionsPatches) {
  library->importPresetsFromDirectory(writePresetPack(folder("v1"), "pack", 1, {"Sweep", "Pulse"}));
  // The uuids are noted before the update, because "Sweep" is in both versions and its name alone
  // would not show whether the patch was replaced.
  std::set<std::string> oldIds;
  for (const auto& s : library->patchSummaries()) oldIds.insert(s.uuid);
  auto mine = stored("Mine");  // the user's own patches stay

  NotificationLog removed(HZX_PATCH_REMOVED_NOTIFICATION, library.get());
  library->importPresetsFromDirectory(writePresetPack(folder("v2"), "pack", 2, {"Sweep", "Glow", "Drift"}));
  std::vector<std::string> names;
  std::set<std::string> newIds;
  for (const auto& s : library->patchSummaries()) {
    if (!s.isPreset()) continue;
    names.push_back(*s.name);
    newIds.insert(s.uuid);
    EXPECT_FALSE(oldIds.count(s.uuid)) << "new versions' patches get new uuids";
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Drift", "Glow", "Sweep"}));
  // Both patches of version 1 are announced as removed, "Sweep" included, although version 2
  // brings one of the same name.
  EXPECT_EQ(removed.received.size(), 2u);
  EXPECT_TRUE(library->patchWithID(mine->uuid()));

  std::shared_ptr<PresetPack> pack;
  database->write([&](HZXDatabaseTransaction& t) { pack = t.objectForKey<PresetPack>("pack", kHZXCollectionPresetPacks); });
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->version(), 2);
  // The pack record must list exactly the patches now installed; a leftover uuid from version 1 or
  // a missing one makes the sets differ.
  EXPECT_EQ(std::set<std::string>(pack->patchIDs().begin(), pack->patchIDs().end()), newIds);
}

TEST_F(HZXLibraryTest, failedPresetUpdateLeavesTheInstalledPackAsItWas) {
  library->importPresetsFromDirectory(writePresetPack(folder("v1"), "pack", 1, {"Sweep", "Pulse"}));
  const auto before = library->patchSummaries();
  // Version 2 whose patches cannot be read.
  const QString v2 = writePresetPack(folder("v2"), "pack", 2, {});
  QDir().mkpath(v2 + "/patches/Broken.vexelPatch");
  writeFile((v2 + "/patches/Broken.vexelPatch/patch.plist").toStdString(), "garbage");
  library->importPresetsFromDirectory(v2);
  const auto after = library->patchSummaries();
  ASSERT_EQ(after.size(), before.size());
  // Equal uuids in equal order show that the old patches were left in place, not removed and
  // installed again, which would have given them new uuids.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].uuid, before[i].uuid);
  std::shared_ptr<PresetPack> pack;
  database->write([&](HZXDatabaseTransaction& t) { pack = t.objectForKey<PresetPack>("pack", kHZXCollectionPresetPacks); });
  EXPECT_EQ(pack->version(), 1);
}

TEST_F(HZXLibraryTest, presetUpdateThatCannotBeSavedLeavesTheInstalledPackAndNoNewData) {
  // A database that cannot save the version-2 pack record: the update's one transaction fails at its end.
  HZXDatabase::Options options;
  auto inner = options.codec.encode;
  options.codec.encode = [inner](const QRVNObjectRef& object) {
    auto pack = qrvn_cast<PresetPack>(object);
    // Empty bytes mean "cannot be archived". Just the version 2 record fails, so version 1
    // installs normally and the new patches themselves can still be encoded.
    return pack && pack->version() == 2 ? KVBytes() : inner(object);
  };
  database = HZXDatabase::databaseWithURL(databasePath, options);
  delegate = std::make_shared<StaticDelegate>(database);
  library = std::make_unique<HZXLibrary>(delegate, alerts);

  library->importPresetsFromDirectory(writePresetPack(folder("v1"), "pack", 1, {"Sweep"}));
  const auto before = library->patchSummaries();
  ASSERT_EQ(before.size(), 1u);
  const QString v2 = writePresetPack(folder("v2"), "pack", 2, {});
  // The preview gives the new patch a data folder, so there is something on disk to clean up when
  // the transaction fails.
  writePackage(v2 + "/patches", "Glow", makePatch("Glow"), "glow preview");
  const QString patchData = QString::fromStdString(HZXGlobalSettings::patchDataDirectory().value().string());
  // Taken after version 1 was installed, so its folders are part of the list. The comparison below
  // thus catches both a leftover new folder and a lost old one.
  const QStringList foldersBefore = QDir(patchData).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

  NotificationLog removed(HZX_PATCH_REMOVED_NOTIFICATION, library.get());
  library->importPresetsFromDirectory(v2);
  runMainQueue();
  const auto after = library->patchSummaries();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].uuid, before[0].uuid) << "the old version's patch must still be installed";
  // A removal announced before the transaction ended would make observers drop patches that are
  // still in the library.
  EXPECT_TRUE(removed.received.empty());
  EXPECT_EQ(QDir(patchData).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore)
      << "the new version's data folders are removed again";
  ASSERT_FALSE(alerts->shown.empty());
  EXPECT_EQ(alerts->shown.back().message, "The preset pack could not be installed.");
}

TEST_F(HZXLibraryTest, presetFoldersThatCannotBeInstalledAreRefused) {
  library->importPresetsFromDirectory(QString::fromStdString(dir.file("absent")));
  // The absent folder and the pack with an empty ID are passed over without an alert; of the three
  // imports only the last one adds to the count of 1 below.
  const QString noId = writePresetPack(folder("noid"), "", 1, {"X"});
  library->importPresetsFromDirectory(noId);
  // A pack written by a newer version (model version 3).
  const QString newer = folder("newer");
  QDir().mkpath(newer + "/patches");
  // The property list is written by hand so that it can carry model version 3. The pack's own
  // version is a plain 1, so it is the model version that has it refused.
  writeFile((newer + "/presets.plist").toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
            "\t<key>$class</key>\n\t<string>PresetPack</string>\n\t<key>hzxModelVersion</key>\n\t<integer>3</integer>\n"
            "\t<key>packID</key>\n\t<string>future</string>\n\t<key>version</key>\n\t<integer>1</integer>\n</dict>\n</plist>\n");
  writePackage(newer + "/patches", "Future", makePatch("Future"));
  library->importPresetsFromDirectory(newer);
  runMainQueue();
  EXPECT_TRUE(library->patchSummaries().empty());
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "Sorry, this preset pack can't be imported.");
  EXPECT_EQ(alerts->shown[0].informativeText, "It looks like it was created with a newer version of Vexel.");
}

// ---- authors -----------------------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, mainAuthorProfileIsStoredAndReplaced) {
  EXPECT_FALSE(library->authorProfile());
  auto author = std::make_shared<Author>();
  author->setName(std::string("Ada"));
  author->setWebsiteLink(std::string("https://example.org/ada"));
  ASSERT_TRUE(library->setAuthorProfile(author));
  auto second = std::make_shared<Author>();
  // An empty name is stored as an empty string and comes back as one, not as a missing name,
  // though such an author is not valid.
  second->setName(std::string(""));
  ASSERT_TRUE(library->setAuthorProfile(second));
  reopen();
  auto read = library->authorProfile();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name(), std::optional<std::string>(""));
  EXPECT_FALSE(read->isValid());

  // The unique_ptr deletes the menu item at the end of the test, as no menu takes it over here.
  std::unique_ptr<QAction> item(library->authorProfileMenuItem());
  EXPECT_EQ(item->text(), "Author Profile");
  item->trigger();
  EXPECT_EQ(alerts->profilePanels, 1);
}

// ---- a library that cannot be opened ----------------------------------------------------------------------------

TEST_F(HZXLibraryTest, unreadableLibraryTellsTheUserRefusesSavesAndCanStartANewOne) {
  // The database is let go before its file is overwritten; otherwise an open connection would
  // still be using it.
  library.reset();
  database.reset();
  delegate.reset();
  writeFile(databasePath.toStdString(), "the user's old library, damaged");
  // The answer is queued before reopen(), because the new library brings up its question as soon
  // as the main queue runs.
  alerts->answers.push_back({HZXAlert::kSecondButton, {}});  // "Continue Without Saving"
  reopen();
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "The patch library could not be opened.");
  EXPECT_EQ(alerts->shown[0].buttons.at(0), "Start a New Library");

  EXPECT_FALSE(library->addPatchRawObject(makePatch("Unsaved")));
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 2u) << "a refused save is told, not dropped silently";
  EXPECT_EQ(alerts->shown[1].message, "The patch could not be saved to the library.");
  // Both the failed open and the refused save must leave the damaged file as it was, since the
  // user may still want to recover it.
  EXPECT_EQ(readFile(databasePath.toStdString()), "the user's old library, damaged");

  // Next launch the user starts a new library: the old file is kept aside.
  alerts->shown.clear();
  // The first button is "Start a New Library". Its choice takes effect while the main queue runs,
  // so the database is open only after runMainQueue().
  alerts->answers.push_back({HZXAlert::kFirstButton, {}});
  reopen();
  runMainQueue();
  ASSERT_TRUE(database->isOpen());
  // The question about the unreadable file is the first alert, and the confirmation follows it at
  // index 1.
  ASSERT_GE(alerts->shown.size(), 2u);
  EXPECT_EQ(alerts->shown[1].message, "A new patch library was started.");
  EXPECT_TRUE(library->addPatchRawObject(makePatch("Saved")));
  bool keptFound = false;
  // The kept file's name has a part after the prefix that the test does not know, so the folder is
  // searched for the prefix.
  for (const QString& name : QDir(QString::fromStdString(dir.path().string())).entryList()) {
    if (name.startsWith("Vexel.storedata.unreadable-")) {
      keptFound = true;
      EXPECT_EQ(readFile(dir.file(name.toStdString())), "the user's old library, damaged");
    }
  }
  EXPECT_TRUE(keptFound);
}

// ---- a library that must not hide its patches ----------------------------------------------------------------

// One stored patch whose bytes cannot be decoded (damaged, or from a newer version): both lists hold it, the
// decoded list as a stand-in marked unreadable; loading it says so; the stand-in is never saved over it.
TEST_F(HZXLibraryTest, undecodablePatchIsInBothListsMarkedUnreadableAndLoadingItSaysSo) {
  stored("First");
  auto broken = stored("Broken");
  stored("Third");
  {
    // The summary stays; the archive is replaced by bytes no archiver reads.
    auto store = database->db();
    auto connection = store->newConnection();
    // Writing raw bytes goes round the codec, which would not produce undecodable data.
    // readWrite() returns an error that is true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(connection->readWrite([&](KVReadWriteTransaction& t) {
      t.setData(broken->uuid(), kHZXCollectionPatches, KVBytes{'n', 'o', 'p', 'e'}, HZXLibrary::metadataForPatch(*broken));
    }));
  }
  reopen();
  runMainQueue();
  // Drops whatever was shown while opening, so that the single alert expected below can only come
  // from loading the patch.
  alerts->shown.clear();

  const auto list = library->patchList();
  const auto summaries = library->patchSummaries();
  ASSERT_EQ(list.size(), 3u);
  ASSERT_EQ(summaries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The two lists are compared index by index: a view that shows summaries and then loads by
    // position would otherwise open the wrong patch.
    EXPECT_EQ(list[i]->uuid(), summaries[i].uuid);
    EXPECT_EQ(list[i]->friendlyName(), summaries[i].friendlyName());
    EXPECT_EQ(list[i]->isUnreadable(), summaries[i].unreadable);
  }
  EXPECT_TRUE(list[1]->isUnreadable());
  EXPECT_EQ(list[1]->friendlyName(), "Broken");
  EXPECT_FALSE(list[0]->isUnreadable());

  EXPECT_FALSE(library->patchWithID(broken->uuid()));
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "The patch \"Broken\" cannot be read.");

  EXPECT_FALSE(library->addPatchRawObject(list[1])) << "a stand-in never replaces the stored patch";
  database->read([&](HZXDatabaseTransaction& t) {
    EXPECT_EQ(kvtest::text(t.raw().dataForKey(broken->uuid(), kHZXCollectionPatches)), "nope");
  });
}

// A library that cannot be written (a read-only folder, another user's file) opens read-only: every patch is
// listed (before, listing ran in a write transaction and showed nothing), and the user is told once.
TEST_F(HZXLibraryTest, readOnlyLibraryListsEveryPatchAndSaysOnceThatChangesCannotBeSaved) {
  // The patches are stored while the library is writable; the same file is then closed and opened
  // again read-only.
  for (int i = 0; i < 5; ++i) stored("Patch " + std::to_string(i));
  library.reset();
  delegate.reset();
  database.reset();
  HZXDatabase::Options options;
  options.store.readOnly = true;
  database = HZXDatabase::databaseWithURL(databasePath, options);
  ASSERT_TRUE(database->isOpen()) << database->openError().message();
  EXPECT_TRUE(database->isReadOnly());
  delegate = std::make_shared<StaticDelegate>(database);
  library = std::make_unique<HZXLibrary>(delegate, alerts);
  runMainQueue();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "The patch library cannot be changed.");
  EXPECT_EQ(library->patchSummaries().size(), 5u);
  EXPECT_EQ(library->patchList().size(), 5u);
  EXPECT_EQ(library->patchNames().size(), 5u);
  EXPECT_TRUE(library->patchWithID(library->patchSummaries()[2].uuid));
  // The folder is empty, so there is no pack to install. The import must therefore not bring up a
  // second alert about a library that cannot be changed.
  library->importPresetsFromDirectory(folder("nothing"));
  runMainQueue();
  EXPECT_EQ(alerts->shown.size(), 1u) << "listing and reading say nothing more";
}

// Flipped bits in an index page: the full check at open finds it, the indexes are rebuilt on a copy, and the
// user is told once; every patch the table holds is listed.
TEST_F(HZXLibraryTest, damagedIndexIsRepairedAndTheUserToldOnce) {
  for (int i = 0; i < 30; ++i) stored("Patch " + std::to_string(i));
  library.reset();
  delegate.reset();
  database.reset();
  // The file is damaged only after library, delegate and database are released, so no open
  // connection writes over the change or holds the old pages.
  kvtest::damageTheKeyIndex(databasePath.toStdString(), kHZXCollectionPatches);
  alerts->shown.clear();
  reopen();
  runMainQueue();
  ASSERT_TRUE(database->isOpen()) << database->openError().message();
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0].message, "The patch library was damaged and has been repaired.");
  EXPECT_TRUE(alerts->shown[0].informativeText.contains(database->keptOriginalAfterRepair()));
  EXPECT_TRUE(alerts->shown[0].informativeText.contains("as many patches as before (30)")) << alerts->shown[0].informativeText.toStdString();
  // Summaries, decoded patches and names are three separate ways to list, and none may come up
  // short after the indexes are rebuilt.
  EXPECT_EQ(library->patchSummaries().size(), 30u);
  EXPECT_EQ(library->patchList().size(), 30u);
  EXPECT_EQ(library->patchNames().size(), 30u);
  // This second open works on the repaired file. The alert list was not cleared, so a repeated
  // repair message would raise the count to 2.
  reopen();
  runMainQueue();
  EXPECT_EQ(alerts->shown.size(), 1u) << "told once: the repaired library opens without a word";
}

// A flipped bit in a stored patch's collection name: the rebuilt index lists one patch fewer, and the alert says
// so instead of claiming every patch is listed; the file as it was is kept.
TEST_F(HZXLibraryTest, aPatchLostToTheRepairIsCountedInItsAlert) {
  for (int i = 0; i < 30; ++i) stored("Patch " + std::to_string(i));
  library.reset();
  delegate.reset();
  database.reset();
  kvtest::damageARowsCollection(databasePath.toStdString(), kHZXCollectionPatches);
  alerts->shown.clear();
  reopen();
  runMainQueue();
  ASSERT_TRUE(database->isOpen()) << database->openError().message();
  ASSERT_EQ(alerts->shown.size(), 1u);
  // The alert compares the counts before and after the repair: 30 patches were there, 29 are
  // listed, so 1 is reported as lost.
  EXPECT_EQ(alerts->shown[0].message, "The patch library was damaged; 1 of its 30 patches could not be recovered.");
  EXPECT_FALSE(alerts->shown[0].informativeText.contains("every patch"));
  EXPECT_TRUE(alerts->shown[0].informativeText.contains(database->keptOriginalAfterRepair()));
  // The kept original is the only place where the lost patch may still be found, so the file named
  // in the alert has to exist.
  EXPECT_TRUE(std::filesystem::exists(database->keptOriginalAfterRepair().toStdString()));
  EXPECT_EQ(library->patchSummaries().size(), 29u);
}

TEST_F(HZXLibraryTest, withoutADelegateNothingIsReadOrWritten) {
  // An empty weak_ptr cannot be locked, so there is no database to reach. Calls then give null,
  // false or empty lists, and unlike a library that failed to open, this one shows no alert for a
  // refused save.
  HZXLibrary orphan(std::weak_ptr<HZXLibraryDelegate>{}, alerts);
  EXPECT_FALSE(orphan.database());
  EXPECT_FALSE(orphan.addPatchRawObject(makePatch("x")));
  EXPECT_TRUE(orphan.patchList().empty());
  EXPECT_TRUE(orphan.importPatchesWithPaths({}, true).empty());
  runMainQueue();
  EXPECT_TRUE(alerts->shown.empty());
}

}  // namespace

// ---- summary layout ------------------------------------------------------------------------------------------------

TEST_F(HZXLibraryTest, summariesCarryTheAuthorAndOlderRecordsAreRewrittenOnceAtOpen) {
  auto patch = makePatch("Authored");
  auto author = std::make_shared<Author>();
  author->setName(std::string("Ana"));
  author->setWebsiteLink(std::string("ana.example"));
  patch->setAuthor(author);
  ASSERT_TRUE(library->addPatchRawObject(patch));
  auto summaries = library->patchSummaries();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].authorName, std::optional<std::string>("Ana"));
  EXPECT_EQ(summaries[0].authorWebsiteLink, std::optional<std::string>("ana.example"));
  EXPECT_EQ(summaries[0].layout, HZXPatchSummary::kLayout);

  // A record of the first layout: no author fields.
  const std::string old = "{\"v\":1,\"uuid\":\"" + patch->uuid() + "\",\"name\":\"Authored\"}";
  ASSERT_TRUE(database->write([&](HZXDatabaseTransaction& t) {
    // The summary bytes are passed in by hand, in place of the ones the library makes. The patch
    // stored beside them still has its author, and that is what makes a later rewrite possible.
    t.setObject(patch, patch->uuid(), kHZXCollectionPatches, KVBytes(old.begin(), old.end()));
  }));
  summaries = library->patchSummaries();
  ASSERT_EQ(summaries.size(), 1u);
  // Listing alone does not upgrade the record: it comes back as layout 1 without an author until
  // the library is opened again.
  EXPECT_EQ(summaries[0].layout, 1);
  EXPECT_FALSE(summaries[0].authorName);

  reopen();
  summaries = library->patchSummaries();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].layout, HZXPatchSummary::kLayout) << "rewritten when the library opened";
  // The author was not in the old summary, so the rewrite must have taken it from the stored
  // patch.
  EXPECT_EQ(summaries[0].authorName, std::optional<std::string>("Ana"));
  EXPECT_EQ(summaries[0].name, std::optional<std::string>("Authored"));
}
