/*
 * Creates and removes folders and derives usable names, sending failures of the folder work to one
 * place. That place is presentError, which calls the presenter the application set or, without
 * one, writes to the log. The naming and copying functions only convert between std::string and
 * QString around the shared string and file helpers.
 */
#include "engine/model/HZXModelFiles.h"

#include "engine/model/HZXGlobalSettings.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QString>

#include <spdlog/spdlog.h>

#include <mutex>
#include <unistd.h>
#include <cstdlib>
#include <cerrno>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::mutex& presenterLock()
{
    static std::mutex lock;
    return lock;
}
HZXModelFiles::ErrorPresenter& presenterSlot()
{
    static HZXModelFiles::ErrorPresenter presenter;
    return presenter;
}

// Takes the lock of HZXGlobalSettings for a moment, so callers must not hold it.
std::string applicationDomain() { return "com.Quorvane." + HZXGlobalSettings::appName(); }

void presentSystemError(const std::string& what, const std::error_code& ec)
{
    QRVNError error;
    QRVNError::store(&error, applicationDomain(), ec.value(), what + ": " + ec.message());
    HZXModelFiles::presentError(error);
}
} // namespace

void HZXModelFiles::setErrorPresenter(ErrorPresenter presenter)
{
    std::lock_guard guard(presenterLock());
    presenterSlot() = std::move(presenter);
}

void HZXModelFiles::presentError(const QRVNError& error)
{
    // Copied under the lock and called outside it, so a presenter may itself call
    // setErrorPresenter or presentError without deadlock.
    ErrorPresenter presenter;
    {
        std::lock_guard guard(presenterLock());
        presenter = presenterSlot();
    }
    if (presenter)
        presenter(error);
    else
        spdlog::error("[ERROR]: {}", error.localizedDescription);
}

bool HZXModelFiles::createDirectoryIfItDoesNotExist(const Path& folder)
{
    std::error_code ec;
    // status follows links, so a link to a folder counts as a folder. If the status cannot be
    // read, neither test below holds, and creation is attempted and reports its own error.
    const fs::file_status status = fs::status(folder, ec);
    if (fs::is_directory(status))
        return true;
    if (fs::exists(status)) {
        QRVNError error;
        QRVNError::store(&error, applicationDomain(), kFileInTheWayError,
                         "Could not create a necessary folder - found a file instead (" + folder.string() + ").");
        presentError(error);
        return false;
    }
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        // When creation gave no error code but there is still no folder, not_a_directory stands in
        // so that the message has a cause.
        presentSystemError("Could not create the folder " + folder.string(), ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return false;
    }
    return true;
}

void HZXModelFiles::deleteDirectory(const Path& folder)
{
    std::error_code ec;
    // Looks at the link itself, so a dangling link is still removed; remove_all then deletes a
    // link and not what it points to. A missing folder is no error.
    if (!fs::exists(fs::symlink_status(folder, ec)))
        return;
    fs::remove_all(folder, ec);
    if (ec)
        presentSystemError("Could not remove " + folder.string(), ec);
}

bool HZXModelFiles::copyItemAtomically(const Path& source, const Path& destination)
{
    return QRVNFileManager::copyFile(QString::fromStdString(source.string()), QString::fromStdString(destination.string()));
}

std::string HZXModelFiles::filenameSafe(const std::string& name)
{
    return QRVNStringExtensions::filenameSafe(QString::fromStdString(name)).toStdString();
}

// The numbering rule lives in QRVNStringExtensions; package names and library names count alike, at any length.
std::string HZXModelFiles::incrementedName(const std::string& candidate)
{
    return QRVNStringExtensions::incrementedName(QString::fromStdString(candidate)).toStdString();
}

// Each candidate reaches test as UTF-8 text; the result is nullopt when no unique name was found.
std::optional<std::string> HZXModelFiles::uniqueIncrementedName(const std::string& name, const std::function<int(const std::string&)>& test)
{
    const auto unique = QRVNStringExtensions::uniqueIncremented(QString::fromStdString(name),
                                                                [&](const QString& candidate) { return test(candidate.toStdString()); });
    return unique ? std::optional<std::string>(unique->toStdString()) : std::nullopt;
}
