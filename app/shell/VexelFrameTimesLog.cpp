/*
 * Stamps the time of each update into a table of fixed size and, when the table is full, queues
 * one write of it to the main thread. Later updates return without effect.
 */
#include "app/shell/VexelFrameTimesLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <chrono>

namespace {
// Ten seconds at 60 Hz.
constexpr std::size_t kFrames = 600;
}  // namespace

std::shared_ptr<VexelFrameTimesLog> VexelFrameTimesLog::fromEnvironment() {
    const QString path = qEnvironmentVariable("VEXEL_FRAME_TIMES");
    if (path.isEmpty()) return nullptr;
    return std::make_shared<VexelFrameTimesLog>(path, kFrames);
}

VexelFrameTimesLog::VexelFrameTimesLog(QString path, std::size_t frames) : path_(std::move(path)), times_(frames) {}

void VexelFrameTimesLog::update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>&) {
    const std::size_t i = count_.load(std::memory_order_relaxed);
    // Also covers a table of size 0, which records nothing and writes no file.
    if (i >= times_.size()) return;
    times_[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    count_.store(i + 1, std::memory_order_release);
    // With 600 slots only the call that finds i at 599 gets past here. The capture copies the
    // table on this thread, before the call is queued.
    if (i + 1 < times_.size()) return;
    // Full, once: the table is copied and written on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [path = path_, times = times_] { write(path, times); }, Qt::QueuedConnection);
}

// Replaces an earlier file; one that cannot be opened is passed over silently.
void VexelFrameTimesLog::write(const QString& path, const std::vector<std::int64_t>& times) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (std::int64_t t : times) file.write(QByteArray::number(qlonglong(t)) + '\n');
}
