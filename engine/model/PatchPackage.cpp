// Patch's file operations: the per-patch data folder (patchData/<uuid>/ with "previews" and "portImages"), the
// preview image, and patch packages (<name>.<patch extension>/ holding "patch.plist" and "patchData").

#include "engine/model/Patch.h"

#include "engine/model/HZXAtomicFile.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/HZXModelFiles.h"
#include "engine/model/UrbaCoder.h"

#include "foundation/model/QRVNModelCoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {
constexpr const char* kArchiveName = "patch.plist";
constexpr const char* kDataFolderName = "patchData";
// On Qt's 0 to 100 scale; used for JPEG, while PNG gets Qt's default.
constexpr int kJpegQuality = 30;
// A preview is at most 640 x 480; a file far larger than any such image is not read.
constexpr std::size_t kMaxPreviewFileBytes = 32u << 20;

// The object must already be owned by a shared_ptr: shared_from_this() throws std::bad_weak_ptr
// otherwise, so methods using this can't run on a stack object or in a constructor.
template <class T> std::shared_ptr<const HZXModelObject> selfAsModel(const T* object)
{
    return std::static_pointer_cast<const HZXModelObject>(object->shared_from_this());
}
} // namespace

// Works out the path without making the folder, so a result does not mean the folder exists.
std::optional<Patch::Path> Patch::patchDirectoryForModelObjectNoCreate(const std::shared_ptr<const HZXModelObject>& object)
{
    if (!object)
        return std::nullopt;
    // The uuid names a folder: one read from a file must not lead out of the patchData folder.
    const std::string& uuid = object->uuid();
    // An empty uuid or "." would name the root itself and ".." its parent. A "/" would add levels,
    // and a leading one would make the path operator drop the root altogether. A zero byte would
    // end the name early in system calls.
    if (uuid.empty() || uuid == "." || uuid == ".." || uuid.find('/') != std::string::npos || uuid.find('\0') != std::string::npos)
        return std::nullopt;
    const auto root = HZXGlobalSettings::patchDataDirectory();
    if (!root)
        return std::nullopt;
    return *root / object->uuid();
}

// The creating variant: a result means the folder is there, and nullopt covers both an unusable
// object and a failed creation.
std::optional<Patch::Path> Patch::patchDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object)
{
    const auto folder = patchDirectoryForModelObjectNoCreate(object);
    if (!folder || !HZXModelFiles::createDirectoryIfItDoesNotExist(*folder))
        return std::nullopt;
    return folder;
}

std::optional<Patch::Path> Patch::previewsDirectoryForModelObjectNoCreate(const std::shared_ptr<const HZXModelObject>& object)
{
    const auto folder = patchDirectoryForModelObjectNoCreate(object);
    if (!folder)
        return std::nullopt;
    return *folder / "previews";
}

std::optional<Patch::Path> Patch::previewsDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object)
{
    // No separate step makes the patch folder first, so the one creation call below covers both
    // levels.
    const auto folder = previewsDirectoryForModelObjectNoCreate(object);
    if (!folder || !HZXModelFiles::createDirectoryIfItDoesNotExist(*folder))
        return std::nullopt;
    return folder;
}

std::optional<Patch::Path> Patch::previewFileForModelObject(const std::shared_ptr<const HZXModelObject>& object)
{
    // Uses the variant that creates nothing, so asking where a preview would be leaves the disk
    // unchanged. A missing folder is passed on as nullopt.
    return HZXGlobalSettings::patchPreviewLocation()->URLByAppendingToURL(previewsDirectoryForModelObjectNoCreate(object));
}

// Returns a null image for a missing, oversized or undecodable file alike; callers test isNull().
QImage Patch::previewForModelObject(const std::shared_ptr<const HZXModelObject>& object)
{
    const auto file = previewFileForModelObject(object);
    std::vector<std::uint8_t> bytes;
    if (!file || !HZXAtomicFile::read(*file, bytes, kMaxPreviewFileBytes))
        return QImage();
    // The buffer points at this array and the reader at the buffer, so both are declared before
    // the reader and outlive it.
    QByteArray encoded(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A preview is at most 640 x 480; refuse absurd sizes instead of allocating them.
    const QSize size = reader.size();
    // The size comes from the header, before pixels are decoded. The limit is per side: 8192 x
    // 8192 passes, 8193 x 1 does not. A format that can't tell its size in advance goes on to
    // read().
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192))
        return QImage();
    return reader.read();
}

void Patch::deletePatchDirectoryForModelObject(const std::shared_ptr<const HZXModelObject>& object)
{
    // With the creating variant, deleting the data of a patch that has none would first make the
    // folder.
    if (const auto folder = patchDirectoryForModelObjectNoCreate(object))
        HZXModelFiles::deleteDirectory(*folder);
}

void Patch::copyPatchDirectoryFromModelObject(const std::shared_ptr<const HZXModelObject>& source, const std::shared_ptr<const HZXModelObject>& target)
{
    // Both folders are created if needed, so a source without data is copied as an empty folder.
    // Equal paths, as with two objects sharing a uuid, end the call before a folder is copied onto
    // itself.
    const auto from = patchDirectoryForModelObject(source);
    const auto to = patchDirectoryForModelObject(target);
    if (!from || !to || *from == *to)
        return;
    HZXModelFiles::copyItemAtomically(*from, *to);
}

std::optional<Patch::Path> Patch::patchDirectory() const { return patchDirectoryForModelObject(selfAsModel(this)); }
std::optional<Patch::Path> Patch::previewsDirectory() const { return previewsDirectoryForModelObject(selfAsModel(this)); }

std::optional<Patch::Path> Patch::portImagesDirectory() const
{
    // This makes the patch folder first, so "portImages" has a parent.
    const auto folder = patchDirectory();
    if (!folder)
        return std::nullopt;
    const Path images = *folder / "portImages";
    if (!HZXModelFiles::createDirectoryIfItDoesNotExist(images))
        return std::nullopt;
    return images;
}

std::optional<Patch::Path> Patch::previewFile() const { return previewFileForModelObject(selfAsModel(this)); }
QImage Patch::preview() const { return previewForModelObject(selfAsModel(this)); }
void Patch::deletePatchDirectory() const { deletePatchDirectoryForModelObject(selfAsModel(this)); }

void Patch::copyPatchDirectoryToModelObject(const std::shared_ptr<const HZXModelObject>& target) const
{
    copyPatchDirectoryFromModelObject(selfAsModel(this), target);
}

QSize Patch::previewSizeForImageSize(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSize();
    // The smaller factor makes both sides fit in 640 x 480 with the ratio kept. 1280 x 1280 gives
    // min(0.375, 0.5), so 480 x 480. Small images grow: 320 x 200 gives min(2.4, 2), so 640 x 400.
    const double scale = std::min(480.0 / size.height(), 640.0 / size.width());
    return QSize(static_cast<int>(size.width() * scale), static_cast<int>(size.height() * scale));
}

bool Patch::setPreview(const QImage& image) const
{
    if (image.isNull())
        return false;
    const QSize target = previewSizeForImageSize(image.size());
    // Truncation can bring a side to 0: 4000 x 2 scales by 0.16 to a height of 0, and no preview
    // is written.
    if (target.isEmpty())
        return false;
    // The target already has the image's ratio, so Qt is told to use it exactly.
    const QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto folder = previewsDirectory();
    if (!folder)
        return false;
    const auto location = HZXGlobalSettings::patchPreviewLocation();
    const auto file = location->URLByAppendingToURL(folder);
    if (!file)
        return false;
    // The location's extension picks the format; one other than "jpg" or "png" fails here, before
    // a file is opened.
    const std::string extension = *location->extension();
    const char* format = extension == "jpg" ? "JPEG" : extension == "png" ? "PNG" : nullptr;
    if (!format)
        return false;
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed save
    // keeps the previous preview.
    QSaveFile out(QString::fromStdString(file->string()));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // JPEG has no alpha channel, so the image becomes RGB32 first; PNG keeps its transparency.
    const QImage opaque = std::string(format) == "JPEG" ? scaled.convertToFormat(QImage::Format_RGB32) : scaled;
    if (!opaque.save(&out, format, std::string(format) == "JPEG" ? kJpegQuality : -1)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool Patch::writePatchToPackage(const Path& package, QRVNError* error) const
{
    if (!HZXModelFiles::createDirectoryIfItDoesNotExist(package)) {
        QRVNModelCoder::generalError(error, "The package folder " + package.string() + " could not be made.");
        return false;
    }
    // The archiver takes a non-const object, while this const method gets a const pointer from
    // shared_from_this().
    auto self = std::const_pointer_cast<QRVNObject>(shared_from_this());
    if (!UrbaCoder::archiveRootObjectToFile(self, package / kArchiveName, error))
        return false;
    // A patch without a data folder gives a package without "patchData", and the lookup does not
    // create one.
    if (const auto data = patchDirectoryForModelObjectNoCreate(selfAsModel(this)); data && fs::is_directory(*data))
        HZXModelFiles::copyItemAtomically(*data, package / kDataFolderName);
    // Folders are not marked as packages on this platform: the extension alone tells a package.
    return true;
}

std::optional<Patch::Path> Patch::writePatchToDirectory(const Path& folder, QRVNError* error) const
{
    const std::string extension = HZXGlobalSettings::patchExtension();
    const std::string base = HZXModelFiles::filenameSafe(friendlyName());
    // The callback answers 0 for a taken name and 1 for a free one. symlink_status doesn't follow
    // links, so even a dangling link counts as taken.
    const auto name = HZXModelFiles::uniqueIncrementedName(base, [&](const std::string& candidate) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(folder / (candidate + "." + extension), ec)) ? 0 : 1;
    });
    if (!name) {
        QRVNModelCoder::generalError(error, "No free package name was found in " + folder.string() + ".");
        return std::nullopt;
    }
    const Path package = folder / (*name + "." + extension);
    if (!writePatchToPackage(package, error))
        return std::nullopt;
    return package;
}

std::shared_ptr<Patch> Patch::patchFromPackage(const Path& package, QRVNError* error)
{
    // Reads the archive alone; the package's "patchData" stays where it is. The cast gives null if
    // the root is not a Patch.
    return std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithFile(package / kArchiveName, "Patch", error));
}
