#pragma once

#include "platform/kvstore/KVBytes.h"

#include <cstdint>
#include <optional>
#include <string>

class Patch;

// What a list of library patches needs of each patch, stored as metadata beside the patch's archive so that
// listing the library (names, dates, presets) never decodes a patch.
//
// Stored form (compact JSON, UTF-8), one object:
//   "v"       layout of this record, 2 (layout 1 had no author fields; the library rewrites such records once,
//             when it opens)
//   "uuid"    the patch's uuid (also the entry's key)
//   "name"    the patch's name; absent when it has none
//   "pack"    presetPackID; absent for a patch of the user's own
//   "created", "modified", "opened"  dates as seconds since 1970-01-01 00:00 UTC (fractions kept); absent when unset
//   "patchVersion", "modelVersion"   the patch's versions
//   "author", "link"  the author's name and website link as stored; absent when the patch has none
// A record of a higher layout, or one that cannot be read, gives nothing: the reader decodes the patch instead.
struct HZXPatchSummary {
  static constexpr int kLayout = 2;

  std::string uuid;
  std::optional<std::string> name;
  std::optional<std::string> presetPackID;
  std::optional<double> dateCreated;
  std::optional<double> dateModified;
  std::optional<double> dateOpened;
  std::int32_t patchVersion = 0;
  std::int32_t modelVersion = 0;
  std::optional<std::string> authorName;
  std::optional<std::string> authorWebsiteLink;
  // The layout the record was read from (kLayout for one made from a patch).
  int layout = kLayout;
  // Listed, but the stored patch cannot be decoded (found when the library tried); never stored.
  bool unreadable = false;

  bool isPreset() const { return presetPackID.has_value(); }
  // The name, or "Unnamed Patch" when it has none.
  std::string friendlyName() const;

  KVBytes encode() const;
  static std::optional<HZXPatchSummary> decode(const KVBytes& bytes);
  static HZXPatchSummary fromPatch(const Patch& patch);
};
