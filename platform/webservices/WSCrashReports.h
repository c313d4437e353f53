#pragma once
// The reports of earlier crashes (written by WSCrashHandler) and their sending: only after the user has
// agreed, only over https (WSHttps), each report cut down to what is needed to find the fault. What
// is sent (sanitized()): the header lines the handler wrote (program, version, system), the signal line,
// and the backtrace with every module named by its file name alone (no folder: nothing of the user's
// home or name), other characters than printable ASCII replaced, at most 64 KB. Each report is one POST,
// text/plain, with the application's secret in the "X-Application-Secret" header (the secret is never
// logged); a report is deleted once the server took it (2xx), and kept for the next launch otherwise.
// At most 10 reports wait: older ones are deleted. GUI thread.

#include "platform/webservices/WSHttps.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class WSCrashReports : public QObject {
public:
    // The user's answer to the question whether to send.
    enum Consent { DontSend = 0, Send = 1, AlwaysSend = 2 };
    static constexpr int kMaxKept = 10;
    static constexpr qint64 kMaxReportBytes = 64 * 1024;

    explicit WSCrashReports(QString folder, QObject* parent = nullptr);

    // The waiting reports, oldest first (beyond the newest 10, deleted now).
    QStringList pending() const;
    // The folder the reports are kept in.
    const QString& folder() const { return folder_; }
    static QByteArray sanitized(const QByteArray& report);
    // Deletes the reports.
    static void discard(const QStringList& reports);
    // Sends the reports; `done` is told how many the server took and how many failed.
    void send(const QStringList& reports, const QUrl& address, const QString& secret,
              std::function<void(int sent, int failed)> done);

    WSHttps& https() { return *https_; }

private:
    QString folder_;
    WSHttps* https_ = nullptr;
};
