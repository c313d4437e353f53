/*
 * Moves mappings between the engine's form and one file on disk, so that a reader finds either the
 * old document or the new one in full. Loading runs from bytes to records to engine mappings and
 * stops at the first error, without a partial list. Saving runs the other way and builds the whole
 * document in memory before it touches the target's folder contents beyond creating missing
 * folders. System errors are captured from errno directly after the failing call, before any
 * cleanup can change it.
 */
#include "engine/legacy_mappings/LegacyMappingsFile.h"

#include "engine/legacy_mappings/LegacyConversion.h"
#include "engine/legacy_mappings/LegacyReader.h"
#include "engine/legacy_mappings/LegacyWriter.h"
#include "engine/legacy_mappings/PlistTree.h"
#include "platform/paths/UserDataPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace vexel_legacy_rc_mappings {
namespace {

namespace fs = std::filesystem;

std::error_code lastError() { return {errno, std::system_category()}; }

// Owns one descriptor and closes it on every return path; a negative value means it holds none.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, so the destructor does not close the number a second time, when another
  // thread may already have been given it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::variant<std::string, Error> readWhole(const fs::path& file) {
  struct stat info {};
  // lstat looks at the link itself, not at its target, so a link is refused here.
  if (::lstat(file.c_str(), &info) != 0) return Error::io(lastError());
  if (!S_ISREG(info.st_mode)) {
    return Error::io(std::make_error_code(std::errc::invalid_argument),
                     "not a regular file (a link, a folder or a device is never read)");
  }
  // The name may have changed since lstat: O_NOFOLLOW refuses a link and O_NONBLOCK keeps the open
  // of a FIFO from waiting for a writer. The type is then tested again on what was really opened.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return Error::io(lastError());
  if (::fstat(fd.get(), &info) != 0) return Error::io(lastError());
  if (!S_ISREG(info.st_mode)) {
    return Error::io(std::make_error_code(std::errc::invalid_argument), "not a regular file");
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::io(lastError());
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked after each block, so at most one buffer of 65536 bytes is held beyond the limit; a
    // file of exactly the limit passes.
    if (bytes.size() > plist::kMaxDocumentBytes) {
      return Error::propertyList("XML property list: larger than the limit of " +
                                 std::to_string(plist::kMaxDocumentBytes >> 20) + " MB");
    }
  }
  return bytes;
}

// One write may take only part of the data: if 60 of 100 bytes are accepted, the next round offers
// the remaining 40. Empty input succeeds without a call.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name no other writer of this folder uses at the same time.
fs::path temporaryBeside(const fs::path& file) {
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the counter separates calls within one: process 812
  // starts with ".globalMidiMappings.plist.812.0.tmp". Staying in the same folder keeps the later
  // rename within one file system.
  return file.parent_path() /
         ("." + file.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp");
}

// A rename is a change to the folder, so the folder is flushed too. Failure is ignored because the
// new file is already in place.
void syncFolder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::variant<fs::path, Error> mappings_plist_path() {
  std::error_code error;
  fs::path folder = vexel::paths::applicationFilesFolder(error);
  if (error) return Error::io(error);
  return folder / "remoteControl" / "midi" / kMappingsFileName;
}

std::variant<std::vector<hzx::rc::PathMapping>, Error> load_legacy_midi_mappings(const fs::path& file) {
  auto bytes = readWhole(file);
  if (auto* error = std::get_if<Error>(&bytes)) return std::move(*error);
  auto root = read_legacy_mappings_root(std::get<std::string>(bytes));
  if (auto* error = std::get_if<Error>(&root)) return std::move(*error);
  std::vector<hzx::rc::PathMapping> mappings;
  auto& set = std::get<format::midi::MappingSet>(root);
  mappings.reserve(set.members.entries.size());
  for (auto& [key, mapping] : set.members.entries) mappings.push_back(convert_legacy_mapping(key, std::move(mapping)));
  return mappings;
}

std::optional<Error> save_legacy_midi_mappings(std::vector<hzx::rc::PathMapping> mappings, const fs::path& file) {
  const fs::path folder = file.parent_path();
  // A bare file name has no parent folder and is refused here.
  if (folder.empty()) return Error::io(std::make_error_code(std::errc::no_such_file_or_directory));
  std::error_code error;
  fs::create_directories(folder, error);  // 0777 less the umask, existing folders kept as they are
  if (error) return Error::io(error);
  if (!fs::is_directory(folder, error)) return Error::io(std::make_error_code(std::errc::not_a_directory));

  // A file the user may not write stays as it is, although renaming over it would succeed.
  struct stat old {};
  const bool exists = ::stat(file.c_str(), &old) == 0;
  if (exists && ::access(file.c_str(), W_OK) != 0) return Error::io(lastError());

  format::midi::MappingSet root;
  root.class_name.value = "NSSet";
  for (auto& mapping : mappings) {
    // Keys follow the position, so three mappings get "NS.object.0" to "NS.object.2" and no two
    // can collide.
    root.members.entries.emplace_back(format::memberKey(root.members.entries.size()),
                                      convert_to_legacy_mapping(std::move(mapping)));
  }
  auto document = write_legacy_mappings_document(root);
  if (auto* failure = std::get_if<Error>(&document)) return std::move(*failure);

  const fs::path temporary = temporaryBeside(file);
  // O_EXCL makes the open fail if the name exists, so another file is never written into.
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Error::io(lastError());
  // fchmod is not reduced by the umask, so the old mode returns exactly; the mask removes the file
  // type, turning 0100640 into 0640.
  if (exists) ::fchmod(fd.get(), old.st_mode & 07777);
  std::error_code writeError;
  // Flushed before the rename; otherwise a power loss could leave the final name on incomplete
  // content.
  if (!writeAll(fd.get(), std::get<std::string>(document)) || ::fsync(fd.get()) != 0) writeError = lastError();
  // Closing can still report a write error. An earlier error is kept, being the first cause.
  if (::close(fd.release()) != 0 && !writeError) writeError = lastError();
  if (writeError) {
    ::unlink(temporary.c_str());
    return Error::propertyList("writing the mappings failed: " + writeError.message());
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // Saved first, since unlink may overwrite errno.
    const std::error_code renameError = lastError();
    ::unlink(temporary.c_str());
    return Error::io(renameError);
  }
  syncFolder(folder);
  return std::nullopt;
}

std::variant<fs::path, Error> keep_unreadable_file_aside(const fs::path& file) {
  const std::string stem = file.stem().string();              // "globalMidiMappings"
  const std::string extension = file.extension().string();    // ".plist"
  for (int number = 1; number <= 1000; ++number) {
    // For "globalMidiMappings.plist", number 1 gives ".unreadable.plist" after the stem and number
    // 2 gives ".unreadable.2.plist".
    const std::string suffix = (number == 1 ? ".unreadable" : ".unreadable." + std::to_string(number)) + extension;
    const fs::path kept = file.parent_path() / (stem + suffix);
    // The test for a taken name and the rename are one step, so a file created in between is not
    // lost. Only a taken name leads to the next number; other errors end the search.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno != EEXIST) return Error::io(lastError());
  }
  return Error::io(std::make_error_code(std::errc::file_exists));
}

}  // namespace vexel_legacy_rc_mappings
