/*
 * Replaces a file in one step and reads one back under a size limit, using POSIX calls directly.
 * Writing creates, fills and flushes a temporary file, renames it and then flushes the folder, in
 * that order; a failure after the temporary file exists and before the rename succeeds removes it.
 * Reading checks the type by path, opens the file, checks again on the descriptor and then
 * collects the bytes in chunks.
 */
#include "engine/model/HZXAtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}
} // namespace

bool HZXAtomicFile::write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* reason)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // rename works only within one file system, so the temporary file sits in the target's own
    // folder. For a/b.dat the template is a/.b.dat.XXXXXX, and mkstemp writes the final name into
    // temp itself.
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        setReason(reason, "Could not create a temporary file beside " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    // mkstemp creates the file for its owner alone; this lets others read it, and the target ends
    // up with this mode whatever it had before.
    fchmod(fd, 0644);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setReason(reason, "Could not write " + path.string() + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        setReason(reason, "Could not write " + path.string() + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Comes after the flush, since a crash could otherwise leave the target's name on contents
    // that never reached the disk.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        setReason(reason, "Could not replace " + path.string() + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Flushes the folder entry so that the rename itself survives a power loss. The result is
    // ignored because the target already has its new contents.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool HZXAtomicFile::read(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::size_t limit, std::string* reason)
{
    bytes.clear();
    // Files come from packages and folders other machines filled: a FIFO would block the open (and the main
    // thread) for good, a device never end, a link lead anywhere. Only a regular file is read; the type is
    // checked before opening, and the open itself neither follows a link nor waits, in case the file was
    // swapped since.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        setReason(reason, "Could not open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setReason(reason, path.string() + (S_ISLNK(st.st_mode) ? " is a link, not a file." : " is not a file."));
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        setReason(reason, path.string() + " is too large to be an archive of this application.");
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, "Could not open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setReason(reason, path.string() + " is not a file.");
        ::close(fd);
        return false;
    }
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setReason(reason, "Could not read " + path.string() + ": " + std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // The file may have grown since lstat reported its size, so the limit is checked again
        // before each chunk is added; exactly limit bytes still pass.
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            setReason(reason, path.string() + " is too large to be an archive of this application.");
            ::close(fd);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}
