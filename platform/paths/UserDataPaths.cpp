/*
 * Finds the folder for the application's files by asking the environment first and the user
 * database last. applicationFilesFolder builds on dataHome, which falls back on homeFolder, and a
 * failure travels up through `error` with an empty path. Nothing here creates a folder or checks
 * that it exists.
 */
#include "platform/paths/UserDataPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexel::paths {

std::string projectFolderName(std::string_view qualifier, std::string_view organisation, std::string_view application) {
  std::string folder;
  for (std::string_view part : {qualifier, organisation, application}) {
    if (part.empty()) continue;
    // The dot goes in only after something was written, so "com", "", "My App" gives "com.My-App".
    if (!folder.empty()) folder += '.';
    for (char c : part) folder += c == ' ' ? '-' : c;
  }
  return folder;
}

std::filesystem::path homeFolder(std::error_code& error) {
  error.clear();
  if (const char* home = std::getenv("HOME"); home && *home) return home;

  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; the buffer then starts at 16384 bytes and doubles on
  // ERANGE up to 1 MiB.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  error = std::make_error_code(std::errc::no_such_file_or_directory);
  return {};
}

std::filesystem::path dataHome(std::error_code& error) {
  error.clear();
  // A relative XDG_DATA_HOME is invalid by the XDG rule and ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return data;
  std::filesystem::path home = homeFolder(error);
  if (error) return {};
  return home / ".local" / "share";
}

std::filesystem::path applicationFilesFolder(std::error_code& error) {
  std::filesystem::path base = dataHome(error);
  if (error) return {};
  return base / kProjectFolder;
}

}  // namespace vexel::paths
