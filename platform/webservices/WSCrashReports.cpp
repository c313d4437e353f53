/*
 * Lists the report files in a folder, trims them to a fixed number, and posts cleaned copies
 * through WSHttps. The files themselves are the queue: pending() reads the folder afresh at each
 * call, and send() removes a file when its post succeeds, so a failed one turns up again in the
 * next listing.
 */
#include "platform/webservices/WSCrashReports.h"

#include "platform/webservices/WSCrashHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

WSCrashReports::WSCrashReports(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), https_(new WSHttps(this)) {}

QStringList WSCrashReports::pending() const {
    QDir dir(folder_);
    // Time order puts the newest first and Reversed turns that round, so takeFirst() below removes
    // the oldest: of 13 files, 3 go.
    const QFileInfoList found = dir.entryInfoList({QStringLiteral("crash-*") + QLatin1String(WSCrashHandler::kSuffix)},
                                                  QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    QStringList reports;
    for (const QFileInfo& file : found) reports << file.absoluteFilePath();
    while (reports.size() > kMaxKept) QFile::remove(reports.takeFirst());
    return reports;
}

QByteArray WSCrashReports::sanitized(const QByteArray& report) {
    QByteArray out;
    bool inBacktrace = false;
    for (QByteArray line : report.left(kMaxReportBytes).split('\n')) {
        if (inBacktrace) {
            // "<module path>(<symbol>+<offset>) [<address>]": the module by its file name alone.
            int end = line.indexOf('(');
            if (end < 0) end = line.indexOf(" [");
            if (end < 0) end = line.size();
            // The search runs back from the bracket, so a slash in the symbol does not count:
            // "/usr/lib/libfoo.so(bar+0x1a)" has its bracket at 18 and its last slash at 8,
            // leaving "libfoo.so(bar+0x1a)".
            const int slash = line.lastIndexOf('/', end - 1);
            if (slash >= 0) line = line.mid(slash + 1);
        } else if (line == "backtrace:") {
            inBacktrace = true;
        }
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
        out += line;
        // A report ending in a newline splits into one more, empty line, which adds a second
        // newline here; the loop below takes the surplus off.
        out += '\n';
    }
    while (out.endsWith("\n\n")) out.chop(1);
    return out;
}

void WSCrashReports::discard(const QStringList& reports) {
    for (const QString& report : reports) QFile::remove(report);
}

void WSCrashReports::send(const QStringList& reports, const QUrl& address, const QString& secret,
                          std::function<void(int sent, int failed)> done) {
    struct Tally {
        int left = 0, sent = 0, failed = 0;
        std::function<void(int, int)> done;
    };
    auto tally = std::make_shared<Tally>();
    // The full count is set before the first post, so the total is reported after the last reply,
    // in whatever order they come.
    tally->left = int(reports.size());
    tally->done = std::move(done);
    if (reports.isEmpty()) {
        if (tally->done) tally->done(0, 0);
        return;
    }
    const WSHttps::Headers headers = {{"Content-Type", "text/plain; charset=us-ascii"}, {"X-Application-Secret", secret.toUtf8()}};
    for (const QString& report : reports) {
        QFile file(report);
        QByteArray body;
        if (file.open(QIODevice::ReadOnly)) body = sanitized(file.read(kMaxReportBytes));
        // An answer over 64 KB counts as failed too, and its report stays on disk.
        https_->post(address, body, headers, 64 * 1024, [tally, report](const WSHttps::Reply& reply) {
            if (reply.ok) {
                QFile::remove(report);
                ++tally->sent;
            } else {
                ++tally->failed;
            }
            if (--tally->left == 0 && tally->done) tally->done(tally->sent, tally->failed);
        });
    }
}
