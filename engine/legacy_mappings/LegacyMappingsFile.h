// The legacy mapping file on disk: where it lives, reading it whole, writing it whole, and moving
// an unreadable one aside. Any thread; no state (the folder is computed on every call).
//
// The file is <data home>/com.Quorvane.Vexel/remoteControl/midi/globalMidiMappings.plist, the data
// home by the rule of platform/paths (XDG_DATA_HOME when absolute, else HOME or the user
// database's home + ".local/share"), the same folder tree as HZXGlobalSettings::remoteControlDirectory().
#pragma once

#include "engine/legacy_mappings/LegacyError.h"
#include "engine/remote/Output.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexel_legacy_rc_mappings {

inline constexpr const char* kMappingsFileName = "globalMidiMappings.plist";

// A file error of the not-found kind when no home folder can be found.
std::variant<std::filesystem::path, Error> mappings_plist_path();

// The stored mappings in document order. A file error when the file is missing ("No such file or
// directory"), not a regular file (a link, a folder, a FIFO: it is never opened) or unreadable; a
// property-list error when it does not decode.
std::variant<std::vector<hzx::rc::PathMapping>, Error> load_legacy_midi_mappings(const std::filesystem::path& file);

// Writes every mapping, in list order. Missing folders are made (0777 less the umask). A file the
// user may not write fails with the system's text before anything is written. The document goes
// to a temporary file in the same folder, flushed to the disk and renamed over the old file, so a
// failed or interrupted save leaves the previous file whole; the file keeps the old file's mode
// (new files 0666 less the umask).
std::optional<Error> save_legacy_midi_mappings(std::vector<hzx::rc::PathMapping> mappings,
                                               const std::filesystem::path& file);

// Renames `file` to its name with ".unreadable" before its extension, beside it ("globalMidiMappings.plist" to
// "globalMidiMappings.unreadable.plist", "Vexel.conf" to "Vexel.unreadable.conf"), or ".unreadable.2",
// ".unreadable.3", ... when taken; never replaces an existing file. Answers the new path. The rule for every
// settings file that does not read.
std::variant<std::filesystem::path, Error> keep_unreadable_file_aside(const std::filesystem::path& file);

}  // namespace vexel_legacy_rc_mappings
