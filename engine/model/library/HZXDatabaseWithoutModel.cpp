#include "engine/model/library/HZXDatabase.h"

// Built only while the patch model is not part of the build: the database then stores nothing and has no
// default location.
HZXDatabaseCodec HZXDatabaseCodec::keyedArchive() { return {}; }

std::optional<QString> HZXDatabase::applicationDatabasePath() { return std::nullopt; }
