/*
 * Loading turns the stored set into a list of distinct ids, or treats the whole file as unreadable
 * and gets it out of the way. Saving builds a fresh set from the caller's list and replaces the
 * file. The two share writesAllowed_, which a load clears when an unreadable file could not be
 * moved, so load must come before the first save for that protection to work.
 */
#include "engine/model/remote_control/HZXAllowedMidiSourcesFile.h"

#include "engine/legacy_mappings/LegacyMappingsFile.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/remote_control/HZXRemoteControlCoder.h"
#include "engine/model/remote_control/QRVNControlMidiEndpointInfo.h"
#include "foundation/model/QRVNSet.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <system_error>
#include <variant>

HZXAllowedMidiSourcesFile::HZXAllowedMidiSourcesFile(std::optional<Path> file) : file_(std::move(file)) {}

HZXAllowedMidiSourcesFile HZXAllowedMidiSourcesFile::standard() { return HZXAllowedMidiSourcesFile(allowedMidiSourcesFileUrl()); }

std::optional<HZXAllowedMidiSourcesFile::Path> HZXAllowedMidiSourcesFile::midiDirectory() {
    const std::optional<Path> remoteControl = HZXGlobalSettings::remoteControlDirectory();
    if (!remoteControl) {
        return std::nullopt;
    }
    const Path folder = *remoteControl / "midi";
    std::error_code code;
    // The error code is not looked at, because the directory test below settles it: a folder that
    // already existed passes, while a plain file of that name fails.
    std::filesystem::create_directories(folder, code);
    if (!std::filesystem::is_directory(folder, code)) {
        return std::nullopt;
    }
    return folder;
}

std::optional<HZXAllowedMidiSourcesFile::Path> HZXAllowedMidiSourcesFile::allowedMidiSourcesFileUrl() {
    const std::optional<Path> folder = midiDirectory();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / "enabledMidiEndpoints.plist";
}

// Without a path the result is empty and carries no error, just as on a first start.
HZXAllowedMidiSourcesFile::LoadResult HZXAllowedMidiSourcesFile::load() {
    LoadResult result;
    if (!file_) {
        return result;
    }
    std::error_code code;
    const bool exists = std::filesystem::exists(*file_, code);
    // A missing file leaves the code clear. If the check itself failed, for instance for lack of
    // permission, the code is set and the file is handled as unreadable, not as absent.
    if (!exists && !code) {
        return result;  // a first start
    }

    QRVNError error;
    const QRVNObjectRef root = code ? nullptr : HZXRemoteControlCoder::unarchiveObjectFromFile(*file_, &error);
    const auto set = qrvn_cast<QRVNSet>(root);
    bool readable = set != nullptr;
    if (set) {
        for (const QRVNObjectRef& member : set->members()) {
            const auto info = qrvn_cast<QRVNControlMidiEndpointInfo>(member);
            // One foreign member condemns the whole file, so a partial list is never returned as
            // if it were complete.
            if (!info) {
                readable = false;
                error.localizedDescription = "The file holds something other than MIDI source records.";
                break;
            }
            const std::optional<std::int32_t> id = info->endpointId();
            // A record without an id is passed over and does not make the file unreadable. Repeats
            // are dropped: 7, 7, 3 gives 7, 3.
            if (id && std::find(result.endpointIds.begin(), result.endpointIds.end(), *id) == result.endpointIds.end()) {
                result.endpointIds.push_back(*id);
            }
        }
    } else if (error.localizedDescription.empty()) {
        // Reached only when the decoder left no message of its own, so its more exact reason is
        // kept.
        error.localizedDescription = code ? code.message() : std::string("The file holds no set of MIDI sources.");
    }
    if (readable) {
        return result;
    }

    // Ids collected before the bad member was met are thrown away.
    result.endpointIds.clear();
    result.error = error.localizedDescription;
    auto kept = vexel_legacy_rc_mappings::keep_unreadable_file_aside(*file_);
    if (const auto* keptAs = std::get_if<Path>(&kept)) {
        result.keptAside = *keptAs;
        spdlog::warn("Allowed MIDI sources file {} could not be read ({}) and was kept as {}", file_->string(), result.error,
                     keptAs->string());
    } else {
        // Nothing in this class sets the flag back, so saving stays off for the life of this
        // object.
        writesAllowed_ = false;
        spdlog::error("Allowed MIDI sources file {} could not be read ({}) nor moved aside ({}); the allowed sources are not saved in this run",
                      file_->string(), result.error, std::get<vexel_legacy_rc_mappings::Error>(kept).text());
    }
    return result;
}

bool HZXAllowedMidiSourcesFile::save(const std::vector<HZXAllowedMidiSource>& sources) {
    if (!file_) {
        spdlog::error("Allowed MIDI sources not saved: there is no remote-control folder");
        return false;
    }
    if (!writesAllowed_) {
        spdlog::error("Allowed MIDI sources not saved: {} could not be read nor moved aside and is kept as it is", file_->string());
        return false;
    }
    // Starts from an empty set and not from the stored one, so a source missing from the list is
    // no longer allowed after the next load.
    auto set = std::make_shared<QRVNSet>();
    for (const HZXAllowedMidiSource& source : sources) {
        set->add(QRVNControlMidiEndpointInfo::infoWithNameAndId(source.name, source.endpointId));
    }
    QRVNError error;
    if (!HZXRemoteControlCoder::saveObject(set, *file_, &error)) {
        spdlog::error("Allowed MIDI sources not saved to {}: {}", file_->string(),
                      error.localizedDescription.empty() ? std::string("the file could not be written") : error.localizedDescription);
        return false;
    }
    return true;
}
