/*
 * Keeps one process-wide Settings object behind a single mutex; the getters hand out copies made
 * under the lock and the setters replace one value each. The folder functions build on these
 * values: the first application folder made successfully is remembered, and subfolders are created
 * beneath it on request.
 */
#include "engine/model/HZXGlobalSettings.h"

#include "engine/model/HZXModelFiles.h"

#include "platform/paths/UserDataPaths.h"

#include <mutex>

namespace {
struct Settings {
    // Not recursive: code holding it must not call a public function of HZXGlobalSettings, which
    // would lock it again.
    std::mutex lock;
    std::string appName = "HZXKit Synth";
    std::string patchExtension = "synthPatch";
    std::string patchUTI = "com.Quorvane.Synth.patch";
    QImage defaultPreview;
    std::shared_ptr<HZXRelativeFile> previewLocation;
    long cableColoring = 0;
    std::optional<std::filesystem::path> filesDirectory;
};

// A local static is built on first use, and thread-safely, so static initialisers elsewhere may
// call in early.
Settings& settings()
{
    static Settings s;
    return s;
}
} // namespace

std::string HZXGlobalSettings::appName()
{
    std::lock_guard guard(settings().lock);
    return settings().appName;
}

void HZXGlobalSettings::setAppName(const std::string& name)
{
    std::lock_guard guard(settings().lock);
    settings().appName = name;
}

std::string HZXGlobalSettings::patchExtension()
{
    std::lock_guard guard(settings().lock);
    return settings().patchExtension;
}

void HZXGlobalSettings::setPatchExtension(const std::string& extension)
{
    std::lock_guard guard(settings().lock);
    settings().patchExtension = extension;
}

std::string HZXGlobalSettings::patchUTI()
{
    std::lock_guard guard(settings().lock);
    return settings().patchUTI;
}

void HZXGlobalSettings::setPatchUTI(const std::string& uti)
{
    std::lock_guard guard(settings().lock);
    settings().patchUTI = uti;
}

QImage HZXGlobalSettings::defaultPatchPreviewImage()
{
    std::lock_guard guard(settings().lock);
    // QImage shares its pixels until one side changes them, so this copy under the lock is cheap.
    return settings().defaultPreview;
}

void HZXGlobalSettings::setDefaultPatchPreviewImage(const QImage& image)
{
    std::lock_guard guard(settings().lock);
    settings().defaultPreview = image;
}

std::shared_ptr<HZXRelativeFile> HZXGlobalSettings::patchPreviewLocation()
{
    std::lock_guard guard(settings().lock);
    // A null set through setPatchPreviewLocation brings this default back on the next request. The
    // lock guards the pointer only; callers share the object itself.
    if (!settings().previewLocation)
        settings().previewLocation = std::make_shared<HZXRelativeFile>("mainOut", "jpg");
    return settings().previewLocation;
}

void HZXGlobalSettings::setPatchPreviewLocation(std::shared_ptr<HZXRelativeFile> location)
{
    std::lock_guard guard(settings().lock);
    settings().previewLocation = std::move(location);
}

long HZXGlobalSettings::cableColoring()
{
    std::lock_guard guard(settings().lock);
    return settings().cableColoring;
}

void HZXGlobalSettings::setCableColoring(long scheme)
{
    std::lock_guard guard(settings().lock);
    settings().cableColoring = scheme;
}

std::optional<HZXGlobalSettings::Path> HZXGlobalSettings::applicationFilesDirectory()
{
    std::string name;
    {
        // The lock is dropped before the folder is made: a failure there is reported through
        // HZXModelFiles, which calls appName() and would wait on this same mutex.
        std::lock_guard guard(settings().lock);
        if (settings().filesDirectory)
            return settings().filesDirectory;
        name = settings().appName;
    }
    // The generic data location: the same base for every executable name and whatever Qt's
    // organisation and application names are, and the one the engine computes for its files.
    std::error_code error;
    const Path base = vexel::paths::dataHome(error);
    if (error)
        return std::nullopt;
    const Path folder = base / ("com.Quorvane." + name);
    if (!HZXModelFiles::createDirectoryIfItDoesNotExist(folder))
        return std::nullopt;
    std::lock_guard guard(settings().lock);
    // Another thread may have finished first; its folder then stays, so callers get the same path
    // even if the name changed in between.
    if (!settings().filesDirectory)
        settings().filesDirectory = folder;
    return settings().filesDirectory;
}

std::optional<HZXGlobalSettings::Path> HZXGlobalSettings::lazyCreateSubdirectory(const std::string& name)
{
    const auto root = applicationFilesDirectory();
    if (!root)
        return std::nullopt;
    const Path folder = *root / name;
    if (!HZXModelFiles::createDirectoryIfItDoesNotExist(folder))
        return std::nullopt;
    return folder;
}
