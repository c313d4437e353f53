#pragma once
// The file of allowed MIDI sources, "enabledMidiEndpoints.plist" in the "midi" folder of the remote-control
// folder: a set of endpoint records (id and name), read once at start-up and written shortly after each change
// and when the synth window closes, replaced whole on every save (also by an empty set): a temporary file
// renamed over the old one, so a crash during a save leaves the previous file.
//
// Nothing is lost silently: a file that exists but does not read is moved aside as
// "enabledMidiEndpoints.unreadable.plist" (numbered when taken), logged and named in the load result, so the
// start-up message can name it; when it cannot be moved, saving is off for the run so that it survives. A failed
// write is logged and leaves the previous file whole.
// Thread: main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct HZXAllowedMidiSource {
    std::int32_t endpointId = 0;
    std::string name;
};

class HZXAllowedMidiSourcesFile {
public:
    using Path = std::filesystem::path;

    struct LoadResult {
        // Every stored id once, in file order; empty for a first start or an unreadable file.
        std::vector<std::int32_t> endpointIds;
        // Where an unreadable file now lives.
        std::optional<Path> keptAside;
        // Why the file did not read; empty when it did or when there was none.
        std::string error;
    };

    // The file at `file`; none gives a file that loads nothing and saves nowhere.
    explicit HZXAllowedMidiSourcesFile(std::optional<Path> file);
    // The file at its standard place (none when the folder cannot be made).
    static HZXAllowedMidiSourcesFile standard();

    // The "midi" folder of the remote-control folder, made with its parents when missing; none when it cannot be.
    static std::optional<Path> midiDirectory();
    // The folder plus "enabledMidiEndpoints.plist"; none without a folder.
    static std::optional<Path> allowedMidiSourcesFileUrl();

    const std::optional<Path>& file() const { return file_; }

    LoadResult load();
    // Writes the sources (a record each, duplicates kept as they are); false (logged) when nothing was written.
    bool save(const std::vector<HZXAllowedMidiSource>& sources);

private:
    std::optional<Path> file_;
    bool writesAllowed_ = true;
};
