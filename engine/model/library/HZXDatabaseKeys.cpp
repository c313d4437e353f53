/*
 * Gives the library's collections, its author record and its notifications their shared strings.
 * Entries are stored under these values, so a changed collection name or key no longer finds what
 * was saved before.
 */
#include "engine/model/library/HZXDatabaseKeys.h"

const char* const kHZXCollectionRacks = "kHZXCollectionRacks";
const char* const kHZXCollectionPatches = "kHZXCollectionPatches";
const char* const kHZXCollectionPresetPacks = "kHZXCollectionPresetPacks";
const char* const kHZXCollectionAuthors = "kHZXCollectionAuthors";
const char* const kHZXMainAuthorProfileKey = "kHZXMainAuthorProfileKey";

const char* const HZXDatabaseConnectionWillUpdateNotification = "HZXDatabaseConnectionWillUpdateNotification";
const char* const HZXDatabaseConnectionDidUpdateNotification = "HZXDatabaseConnectionDidUpdateNotification";
