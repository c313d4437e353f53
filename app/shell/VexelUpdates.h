#pragma once
// The update check: reads the update feed (WSUpdateFeed) from the address set under
// "UpdateFeedAddressBeta" on the beta channel (this build) or "UpdateFeedAddressStable" otherwise,
// chooses the item to offer (VexelUpdateChooser: the system's bounds, the channel, the newest) and,
// when it is newer than the running version, tells the user, offering to open its download page (or
// its release notes) in the browser. Nothing is downloaded or installed here. No address set: there is
// no check (a check the user asked for says so). The background check, 7 s after the launch, speaks
// only when there is an update; its failures go to the log. GUI thread.

#include "app/shell/VexelUpdateChooser.h"
#include "platform/webservices/WSHttps.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

class VexelUpdates : public QObject {
public:
    static constexpr const char* kBetaFeedKey = "UpdateFeedAddressBeta";
    static constexpr const char* kStableFeedKey = "UpdateFeedAddressStable";
    static constexpr int kBackgroundCheckDelayMs = 7000;

    struct Finding {
        enum Kind { NoFeed, Failed, UpToDate, Available } kind = NoFeed;
        bool userInitiated = false;
        QString version;  // Available: the version offered; UpToDate: the running one
        QUrl page;        // Available: the download page, else the release notes (https), or empty
        QString error;    // NoFeed, Failed: why, in words for the user
    };

    VexelUpdates(bool betaChannel, QObject* parent = nullptr);

    // The feed address of the channel, empty when none is set.
    static QUrl feedAddress(bool betaChannel);

    void scheduleBackgroundCheck();
    void check(bool userInitiated);
    bool isChecking() const { return checking_; }

    // Who hears of a check's result; unset, the user is told by message boxes over `parentWindow`.
    void setReport(std::function<void(const Finding&)> report) { report_ = std::move(report); }
    void setParentWindow(QWidget* window) { parentWindow_ = window; }
    // The running program's and system's versions (tests); the bundle's and the system's unless set.
    void setRunningVersion(const QString& version) { runningVersion_ = version; }
    void setSystemVersion(const QString& version) { systemVersion_ = version; }
    WSHttps& https() { return *https_; }

private:
    void finish(Finding finding);
    void tellUser(const Finding& finding);

    bool betaChannel_ = true;
    bool checking_ = false;
    bool userWaiting_ = false;  // the user asked while a background check was under way
    WSHttps* https_ = nullptr;
    std::function<void(const Finding&)> report_;
    QPointer<QWidget> parentWindow_;
    QString runningVersion_;
    QString systemVersion_;
};
