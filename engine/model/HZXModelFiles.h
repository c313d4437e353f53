#pragma once
// The file-system steps the model's folders and packages need: making a folder (reporting a file in the way),
// names safe for the file system and made unique in a folder, removing a folder, and replacing a folder by a
// copy of another atomically. Failures a user can cause are handed to the error presenter (the application
// installs one that shows them; the default writes them to the log) and answered with false or nothing.
// Thread: main thread (the presenter may show an alert).

#include "foundation/model/QRVNError.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class HZXModelFiles {
public:
    using Path = std::filesystem::path;
    using ErrorPresenter = std::function<void(const QRVNError&)>;

    // Error code of the application's domain: a file stands where a folder is needed.
    static constexpr long kFileInTheWayError = 101;

    static void setErrorPresenter(ErrorPresenter presenter);
    static void presentError(const QRVNError& error);

    // True when the folder exists or was made (with its missing parents).
    static bool createDirectoryIfItDoesNotExist(const Path& folder);
    // Removes the folder and everything in it; a failure is presented.
    static void deleteDirectory(const Path& folder);
    // Replaces the destination by a copy of the source (a file or a folder) through QRVNFileManager::copyFile;
    // nothing happens when the source cannot be read. False when nothing was copied or the copy failed (presented).
    static bool copyItemAtomically(const Path& source, const Path& destination);

    // "/" and ":" removed, "file" when nothing is left, at most 255 UTF-16 code units.
    static std::string filenameSafe(const std::string& name);
    // "Patch" -> "Patch 2" -> "Patch 3"; "Take 09" -> "Take 10"; "Mix 1.5" -> "Mix 1.5 2".
    static std::string incrementedName(const std::string& candidate);
    // Tests the name, then its increments, until the test answers 1 (accept: the name) or anything but 0
    // (give up: nothing).
    static std::optional<std::string> uniqueIncrementedName(const std::string& name, const std::function<int(const std::string&)>& test);
};
