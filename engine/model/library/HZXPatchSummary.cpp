/*
 * Converts a patch's summary to and from the JSON record stored beside the patch. fromPatch()
 * collects the fields from a decoded patch, encode() writes them, and decode() reads them back,
 * tolerating missing optional fields but refusing a record without a usable layout or uuid. The
 * key names in encode() and decode() must stay the same, since a mismatch would read as an absent
 * field.
 */
#include "engine/model/library/HZXPatchSummary.h"

#include "engine/model/Patch.h"

#include <nlohmann/json.hpp>

#include <chrono>

std::string HZXPatchSummary::friendlyName() const { return name ? *name : "Unnamed Patch"; }

KVBytes HZXPatchSummary::encode() const {
  // The record is stamped with kLayout whatever the layout member holds, so a summary decoded from
  // layout 1 should be rebuilt with fromPatch() before it is stored as layout 2.
  nlohmann::json record = {{"v", kLayout}, {"uuid", uuid}, {"patchVersion", patchVersion}, {"modelVersion", modelVersion}};
  if (name) record["name"] = *name;
  if (presetPackID) record["pack"] = *presetPackID;
  if (dateCreated) record["created"] = *dateCreated;
  if (dateModified) record["modified"] = *dateModified;
  if (dateOpened) record["opened"] = *dateOpened;
  if (authorName) record["author"] = *authorName;
  if (authorWebsiteLink) record["link"] = *authorWebsiteLink;
  // With the replace handler, invalid UTF-8 in a name becomes the replacement character; the
  // default handler would throw.
  const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return KVBytes(text.begin(), text.end());
}

std::optional<HZXPatchSummary> HZXPatchSummary::decode(const KVBytes& bytes) {
  // Exceptions are turned off: malformed bytes give a discarded value, which is not an object and
  // is refused below.
  const nlohmann::json record = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!record.is_object()) return std::nullopt;
  // The three readers treat a value of the wrong type like a missing one, so one bad optional
  // field does not lose the record.
  auto integer = [&](const char* key) -> std::optional<std::int64_t> {
    auto found = record.find(key);
    if (found == record.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
  };
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto found = record.find(key);
    if (found == record.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  auto number = [&](const char* key) -> std::optional<double> {
    auto found = record.find(key);
    if (found == record.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
  };
  const auto layout = integer("v");
  // Layout 1 is accepted and keeps its number in the summary, so a caller can tell that it needs
  // rewriting.
  if (!layout || *layout < 1 || *layout > kLayout) return std::nullopt;
  const auto uuid = text("uuid");
  if (!uuid) return std::nullopt;

  HZXPatchSummary summary;
  summary.uuid = *uuid;
  summary.name = text("name");
  summary.presetPackID = text("pack");
  summary.dateCreated = number("created");
  summary.dateModified = number("modified");
  summary.dateOpened = number("opened");
  summary.patchVersion = static_cast<std::int32_t>(integer("patchVersion").value_or(0));
  summary.modelVersion = static_cast<std::int32_t>(integer("modelVersion").value_or(0));
  summary.authorName = text("author");
  summary.authorWebsiteLink = text("link");
  summary.layout = static_cast<int>(*layout);
  return summary;
}

HZXPatchSummary HZXPatchSummary::fromPatch(const Patch& patch) {
  HZXPatchSummary summary;
  summary.uuid = patch.uuid();
  summary.name = patch.name();
  summary.presetPackID = patch.presetPackID();
  auto seconds = [](const std::optional<HZXDate>& date) -> std::optional<double> {
    if (!date) return std::nullopt;
    // Keeps fractions: 1500 ms after the clock's epoch gives 1.5.
    return std::chrono::duration<double>(date->time_since_epoch()).count();
  };
  summary.dateCreated = seconds(patch.dateCreated());
  summary.dateModified = seconds(patch.dateModified());
  summary.dateOpened = seconds(patch.dateOpened());
  summary.patchVersion = patch.patchVersion();
  summary.modelVersion = patch.hzxModelVersion();
  if (const auto& author = patch.author()) {
    summary.authorName = author->name();
    summary.authorWebsiteLink = author->websiteLink();
  }
  return summary;
}
