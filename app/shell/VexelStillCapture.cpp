/*
 * Takes a still from the renderer and saves it as a numbered PNG without holding up the caller.
 * saveFrameToDesktop asks for the frame, saveImage queues the numbering, encoding and writing, and
 * the outcome returns to the main queue for the sound and the report. The queued work carries
 * copies and weak pointers instead of this object, so a write already queued can finish after the
 * object is gone.
 */
#include "app/shell/VexelStillCapture.h"

#include "app/look/VexelResources.h"
#include "engine/core/hzx_logging.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSettings>
#include <QSoundEffect>
#include <QUrl>

namespace {

// One serial queue for every instance, so two captures cannot read the same frame number or choose
// a file name at the same moment.
std::shared_ptr<QRVNDispatch> frameSavingQueue() {
    static const auto queue = QRVNDispatch::dispatchWithSerialQueue("com.Quorvane.Vexel.frameSavingQueue");
    return queue;
}

}  // namespace

VexelStillCapture::VexelStillCapture(std::weak_ptr<HZXRenderer> renderer, QString folder)
    : renderer_(std::move(renderer)), folder_(std::move(folder)), queue_(frameSavingQueue()),
      alive_(std::make_shared<bool>(true)) {
    const QString sound = VexelResources::path(QStringLiteral("sounds/snap.wav"));
    // Without the file or an audio output the pointer stays null and captures are silent.
    if (QFileInfo::exists(sound) && !QMediaDevices::audioOutputs().isEmpty()) {
        snapSound_ = std::make_shared<QSoundEffect>();
        snapSound_->setSource(QUrl::fromLocalFile(sound));
    }
}

// Releasing alive_ with the object is what expires the weak copies held by queued work.
VexelStillCapture::~VexelStillCapture() {
    *alive_ = false;
}

QString VexelStillCapture::defaultFolder() {
    const QString desktop = QRVNFileManager::desktopDirectory();
    const QString home = QDir::homePath();
    // A desktop equal to the home folder counts as none. mkpath creates a missing desktop and also
    // succeeds when it exists; if it fails, home is used.
    if (!desktop.isEmpty() && desktop != home && QDir().mkpath(desktop)) return desktop;
    return home;
}

int VexelStillCapture::frameNumber() {
    QSettings settings;
    bool ok = false;
    int n = settings.value(QString::fromLatin1(kFrameNumberKey), 0).toInt(&ok);
    // A stored value that is not a number or is out of range restarts the count at 0.
    if (!ok || n < 0 || n >= kFrameNumberCount) n = 0;
    // The next number is stored before the frame is written, so a failed save still uses one up. A
    // stored 7 returns 7 and leaves 8; the last number wraps to 0.
    settings.setValue(QString::fromLatin1(kFrameNumberKey), (n + 1) % kFrameNumberCount);
    settings.sync();
    return n;
}

QString VexelStillCapture::uniquePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".png"));
    // A taken "0007 Vexel Frame.png" leads to "0007 Vexel Frame 2.png", then 3, until a name is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1 %2.png").arg(name).arg(n));
    return path;
}

bool VexelStillCapture::writePNG(const QImage& image, const QString& folder, const QString& name, QString* path,
                                 QString* error) {
    // Encoded in memory first, so a null or unencodable image leaves no file behind. The path is
    // filled in on this failure too, for the log message.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG")) {
            if (path) *path = uniquePath(folder, name);
            if (error) *error = QStringLiteral("the frame could not be encoded");
            return false;
        }
    }
    // NewOnly refuses a file that appeared since the name was chosen, so nothing is ever replaced.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = uniquePath(folder, name);
        QFile file(candidate);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The name was taken between the choice and the open, so another is chosen; any other
            // open failure ends the attempt.
            if (QFileInfo::exists(candidate)) continue;
            if (path) *path = candidate;
            if (error) *error = file.errorString();
            return false;
        }
        const bool written = file.write(png) == png.size();
        // Read before close, which can reset the file's error state.
        const QString writeError = file.errorString();
        file.close();
        // Buffered bytes may reach the disk only during close, so the error is tested after it,
        // and a partly written PNG is removed.
        if (!written || file.error() != QFileDevice::NoError) {
            QFile::remove(candidate);
            if (path) *path = candidate;
            if (error) *error = writeError;
            return false;
        }
        if (path) *path = candidate;
        return true;
    }
    if (error) *error = QStringLiteral("no free file name");
    return false;
}

void VexelStillCapture::saveFrameToDesktop() {
    const auto renderer = renderer_.lock();
    // With the renderer gone there is no frame, and no report is made.
    if (!renderer) return;
    renderer->captureOutputFrameAndPerformBlock([this](const QImage& image) { saveImage(image); });
}

void VexelStillCapture::saveImage(const QImage& image) {
    const QString folder = folder_;  // empty: the default folder, worked out on the queue for this frame
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<QSoundEffect> sound = snapSound_;
    // Copied now, so this frame reports to the callback set when it was queued.
    Report report = report_;
    queue_->dispatchAsyncToQueue([image, folder, alive, sound, report] {
        const int n = frameNumber();
        // Padded to four digits: 7 gives "0007 Vexel Frame".
        const QString name = QStringLiteral("%1 Vexel Frame").arg(n, 4, 10, QLatin1Char('0'));
        Result result;
        result.saved = writePNG(image, folder.isEmpty() ? defaultFolder() : folder, name, &result.path, &result.error);
        if (!result.saved)
            hzx_log_error(QStringLiteral("The still frame %1 could not be saved: %2").arg(result.path, result.error).toUtf8().constData());
        QRVNDispatch::dispatchAsyncToMainQueue([alive, sound, report, result] {
            // When the capture object has gone, the file stays saved but there is no sound and no
            // report.
            if (alive.expired()) return;
            if (result.saved)
                if (auto effect = sound.lock()) effect->play();
            if (report) report(result);
        });
    });
}

void VexelStillCapture::waitForPendingWrites() {
    // The queue is serial, so this empty block runs only after the writes queued before it. Their
    // reports on the main queue may still be pending.
    queue_->dispatchSyncToQueue([] {});
}
