#pragma once
// Writes a whole file so that readers see either the old contents or the new ones, never a mix: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the temporary file is renamed over the
// target. A crash or a full disk mid-write leaves the old file intact. Reads take regular files only.
// Thread: any.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class HZXAtomicFile {
public:
    // False (with a readable reason) when the file could not be written; the old file is then unchanged.
    static bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* reason = nullptr);
    // The file's bytes; false when it cannot be read, is larger than the limit, or is not a regular file (a link,
    // FIFO, socket or device is refused before it is opened, so reading never blocks).
    static bool read(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit, std::string* reason = nullptr);
};
