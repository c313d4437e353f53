// The user's folders that Vexel keeps its files in, by the XDG base-directory rule: the data home
// is XDG_DATA_HOME when it holds an absolute path, else the home folder + ".local/share"; the home
// folder is HOME when set and not empty, else the one the user database records for this user.
// Vexel's files live in the application files folder below it, "com.Quorvane.Vexel". Plain C++
// (no Qt), so the engine computes the same folders as the object layer. Any thread; the
// environment is read on every call.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vexel::paths {

// "com.Quorvane.Vexel": qualifier, organisation and application joined by ".", each with its
// spaces replaced by "-", empty parts left out.
std::string projectFolderName(std::string_view qualifier, std::string_view organisation, std::string_view application);
inline constexpr std::string_view kProjectFolder = "com.Quorvane.Vexel";

// Empty with `error` set (not found) when neither HOME nor the user database gives a folder.
std::filesystem::path homeFolder(std::error_code& error);
std::filesystem::path dataHome(std::error_code& error);
// dataHome() / "com.Quorvane.Vexel".
std::filesystem::path applicationFilesFolder(std::error_code& error);

}  // namespace vexel::paths
