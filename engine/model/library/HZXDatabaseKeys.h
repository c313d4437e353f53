#pragma once

// Names of the library database's collections and fixed keys; each value equals its name.
//   kHZXCollectionRacks        uuid of the Rack        -> Rack
//   kHZXCollectionPatches      uuid of the Patch       -> Patch (metadata: HZXPatchSummary)
//   kHZXCollectionPresetPacks  packID of the pack      -> PresetPack
//   kHZXCollectionAuthors      kHZXMainAuthorProfileKey -> Author
extern const char* const kHZXCollectionRacks;
extern const char* const kHZXCollectionPatches;
extern const char* const kHZXCollectionPresetPacks;
extern const char* const kHZXCollectionAuthors;
extern const char* const kHZXMainAuthorProfileKey;

// Posted by HZXDatabase (object: the database) around each move of its UI connection to the newest commit.
// The did-update notification carries "notifications": a QVariant holding std::vector<KVChangeSet>.
extern const char* const HZXDatabaseConnectionWillUpdateNotification;
extern const char* const HZXDatabaseConnectionDidUpdateNotification;
