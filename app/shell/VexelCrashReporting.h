#pragma once
// Crash reporting for the program: off until an address is set under "CrashReportAddress" (https) with
// the application's secret under "CrashReportSecretBeta" on the beta channel (this build) or
// "CrashReportSecretStable" otherwise. Then a crash writes a report into "CrashReports" of the
// application files folder (WSCrashHandler), and at the next launch the user is asked once whether to
// send what waits (the consent: 0 don't send, and the reports are deleted; 1 send; 2 always send, kept
// under "CrashReportsAlwaysSend" so later reports go without asking; any other answer keeps them for the
// next launch). Nothing is sent without that consent; what is sent holds program, version, system,
// signal and backtrace only (WSCrashReports). The secret is never logged or shown. GUI thread.

#include "platform/webservices/WSCrashReports.h"

#include <QObject>
#include <QString>

#include <functional>

class VexelCrashReporting : public QObject {
public:
    static constexpr const char* kAddressKey = "CrashReportAddress";
    static constexpr const char* kBetaSecretKey = "CrashReportSecretBeta";
    static constexpr const char* kStableSecretKey = "CrashReportSecretStable";
    static constexpr const char* kAlwaysSendKey = "CrashReportsAlwaysSend";

    VexelCrashReporting(bool betaChannel, QObject* parent = nullptr);

    // <application files folder>/CrashReports.
    static QString reportsFolder();
    // The lines every report opens with: program, version, system, processor, kernel, Qt.
    static QByteArray reportHeader();

    // Installs the crash handler and offers the reports that wait; false when reporting is off (no
    // address, an address that is not https, no secret). `askConsent` is called only when reports wait
    // and the user has not chosen to always send.
    bool setup(std::function<int()> askConsent);
    bool isOn() const { return on_; }

    // Told when the reports offered at setup have been sent (how many the server took, how many failed).
    void setSent(std::function<void(int sent, int failed)> sent) { sent_ = std::move(sent); }
    WSCrashReports& reports() { return *reports_; }

private:
    bool betaChannel_ = true;
    bool on_ = false;
    WSCrashReports* reports_ = nullptr;
    std::function<void(int, int)> sent_;
};
