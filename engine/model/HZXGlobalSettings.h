#pragma once
// Process-wide values the application sets once at launch (its name, patch extension and type identifier,
// preview image and location, cable colouring) and the folders derived from them: the application files
// folder (the generic data location, XDG_DATA_HOME when absolute else ~/.local/share, + "/com.Quorvane." +
// appName: the folder platform/paths names for the engine), the per-patch data folders
// ("patchData") and the remote-control folder ("remoteControl").
// Thread: set on the main thread at launch before other threads read them; reads are safe from any thread.

#include "engine/model/HZXRelativeFile.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class HZXGlobalSettings {
public:
    using Path = std::filesystem::path;

    static std::string appName();                       // "HZXKit Synth" unless set
    static void setAppName(const std::string& name);
    static std::string patchExtension();                // "synthPatch" unless set
    static void setPatchExtension(const std::string& extension);
    static std::string patchUTI();                      // "com.Quorvane.Synth.patch" unless set
    static void setPatchUTI(const std::string& uti);
    static QImage defaultPatchPreviewImage();           // none unless set
    static void setDefaultPatchPreviewImage(const QImage& image);
    // "mainOut" . "jpg" unless set; made on first request, the same object afterwards.
    static std::shared_ptr<HZXRelativeFile> patchPreviewLocation();
    static void setPatchPreviewLocation(std::shared_ptr<HZXRelativeFile> location);
    // 0 cables keep their colour; 1 the rack recolours all cables after connection changes; 2 random colours.
    static long cableColoring();
    static void setCableColoring(long scheme);

    // Fixed by the first successful call for the rest of the process; nothing (and nothing remembered) when the
    // folder cannot be made.
    static std::optional<Path> applicationFilesDirectory();
    // The named folder inside the application files folder, made again on every call if it has gone.
    static std::optional<Path> lazyCreateSubdirectory(const std::string& name);
    static std::optional<Path> patchDataDirectory() { return lazyCreateSubdirectory("patchData"); }
    static std::optional<Path> remoteControlDirectory() { return lazyCreateSubdirectory("remoteControl"); }
};
