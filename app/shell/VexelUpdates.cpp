/*
 * Looks up the feed address in the settings, fetches and parses the feed, and compares its best
 * item with the running version. Each path through check() that gets past the test for a check
 * under way ends in finish() with one Finding, either at once, when the address is missing or not
 * allowed, or later from the network callback. finish() hands the Finding to report_ if one is
 * set, and otherwise to the message box in tellUser(). The checking_ flag keeps a second request
 * from starting while one is running.
 */
#include "app/shell/VexelUpdates.h"

#include "app/look/VexelResources.h"
#include "engine/core/hzx_logging.h"
#include "platform/webservices/WSUpdateFeed.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>

#include <utility>

VexelUpdates::VexelUpdates(bool betaChannel, QObject* parent)
    : QObject(parent), betaChannel_(betaChannel), https_(new WSHttps(this)), runningVersion_(VexelResources::shortVersion()),
      systemVersion_(QSysInfo::productVersion()) {}

// A missing setting, or one holding only spaces, gives an empty URL, which check() reports as
// NoFeed. Strict parsing does not repair a mistyped address the way Qt's tolerant mode would.
QUrl VexelUpdates::feedAddress(bool betaChannel) {
    const QString text = QSettings().value(QString::fromLatin1(betaChannel ? kBetaFeedKey : kStableFeedKey)).toString().trimmed();
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

void VexelUpdates::scheduleBackgroundCheck() {
    // Fires once and does not repeat. With this object as the timer's context, the check is
    // dropped if the object is destroyed during the delay.
    QTimer::singleShot(kBackgroundCheckDelayMs, this, [this] { check(false); });
}

void VexelUpdates::check(bool userInitiated) {
    if (checking_) {
        // The answer of the check under way serves, told as the user's when the user asked meanwhile.
        userWaiting_ = userWaiting_ || userInitiated;
        return;
    }
    const char* key = betaChannel_ ? kBetaFeedKey : kStableFeedKey;
    const QUrl feed = feedAddress(betaChannel_);
    Finding finding;
    finding.userInitiated = userInitiated;
    if (feed.isEmpty()) {
        // The setting's name is for whoever builds the program; the user hears what it means.
        hzx_log_info(QStringLiteral("No update feed address is set under \"%1\".").arg(QLatin1String(key)).toUtf8().constData());
        finding.kind = Finding::NoFeed;
        finding.error = QStringLiteral("This copy of Vexel does not know where to look for new versions, so it cannot check "
                                       "for updates itself. Look for a newer version where you got this one.");
        return finish(finding);
    }
    QString why;
    // The address comes from the settings, so it is checked before any request is made; the reason
    // written to why goes into the message.
    if (!WSHttps::isAllowed(feed, &why)) {
        finding.kind = Finding::Failed;
        finding.error = QStringLiteral("The update feed address set under \"%1\" cannot be used: %2.").arg(QLatin1String(key), why);
        return finish(finding);
    }
    // Set only after the early returns above, which never reach the callback that clears it; set
    // sooner, it would block later checks for good. It must also come before get(), so that the
    // callback finds it set.
    checking_ = true;
    https_->get(feed, WSUpdateFeed::kMaxBytes, [this, finding](const WSHttps::Reply& reply) mutable {
        // Cleared before any finish() below, so a report handler can start a new check straight
        // away.
        checking_ = false;
        finding.userInitiated = finding.userInitiated || std::exchange(userWaiting_, false);
        if (!reply.ok) {
            finding.kind = Finding::Failed;
            finding.error = QStringLiteral("The update feed could not be read: %1.").arg(reply.error);
            return finish(finding);
        }
        const WSUpdateFeed::Parsed parsed = WSUpdateFeed::parse(reply.body);
        // Without items there is nothing to choose from, and the code below dereferences
        // parsed.items, so this return has to come first.
        if (!parsed.items) {
            finding.kind = Finding::Failed;
            finding.error = QStringLiteral("The update feed was refused: %1.").arg(parsed.error);
            return finish(finding);
        }
        // Skipped items and dropped links are only logged; the check goes on with what remains.
        if (parsed.skippedItems || parsed.droppedLinks)
            hzx_log_warn(QStringLiteral("Update feed: %1 malformed items skipped, %2 links that are not https dropped")
                             .arg(parsed.skippedItems)
                             .arg(parsed.droppedLinks)
                             .toUtf8()
                             .constData());
        // Copied one for one in feed order, so an index into items is also an index into
        // parsed.items. The chooser's Item has no links, and that shared index is how the offered
        // item's page is found again below.
        std::vector<VexelUpdateChooser::Item> items;
        for (const WSUpdateItem& item : *parsed.items)
            items.push_back({item.version, item.minimumSystemVersion, item.maximumSystemVersion});
        const auto best = VexelUpdateChooser::bestValidIndex(items, betaChannel_, systemVersion_);
        // A feed with no suitable item counts as up to date, as does one whose best item equals or
        // is older than the running version. With 2.1 running and 2.1b3 as the best item, the
        // comparison gives -1 and nothing is offered.
        if (!best || VexelUpdateChooser::compareVersions(items[*best].version, runningVersion_) <= 0) {
            finding.kind = Finding::UpToDate;
            finding.version = runningVersion_;
            return finish(finding);
        }
        const WSUpdateItem& offered = parsed.items->at(*best);
        finding.kind = Finding::Available;
        finding.version = offered.version;
        // The download link is preferred and the release notes stand in for it. If both are empty,
        // the page stays empty and tellUser() adds no button to open it.
        finding.page = offered.download.isEmpty() ? offered.releaseNotes : offered.download;
        finish(finding);
    });
}

void VexelUpdates::finish(Finding finding) {
    if (finding.kind == Finding::Failed) hzx_log_warn(finding.error.toUtf8().constData());
    // A set report_ replaces the message box entirely and also receives the background findings
    // that tellUser() would drop.
    if (report_) return report_(finding);
    tellUser(finding);
}

void VexelUpdates::tellUser(const Finding& finding) {
    // In the background only an update is worth interrupting for.
    if (!finding.userInitiated && finding.kind != Finding::Available) return;
    auto* box = new QMessageBox(parentWindow_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("updateCheck"));
    box->setWindowTitle(QStringLiteral("Check for Updates"));
    // The main text can contain a version taken from the feed; plain text shows it literally even
    // if it looks like markup.
    box->setTextFormat(Qt::PlainText);
    switch (finding.kind) {
    case Finding::NoFeed:
    case Finding::Failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Updates cannot be checked."));
        box->setInformativeText(finding.error);
        box->addButton(QMessageBox::Ok);
        break;
    case Finding::UpToDate:
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("Vexel is up to date."));
        box->setInformativeText(QStringLiteral("Vexel %1 is the newest version available.").arg(finding.version));
        box->addButton(QMessageBox::Ok);
        break;
    case Finding::Available: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("Vexel %1 is available.").arg(finding.version));
        box->setInformativeText(QStringLiteral("You have version %1. Nothing has been downloaded or installed.").arg(runningVersion_));
        QPushButton* later = box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        // Pressing Enter picks Later, so the browser opens only on a deliberate choice.
        box->setDefaultButton(later);
        if (!finding.page.isEmpty()) {
            QPushButton* open = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
            // The click comes after this function has returned and the finding may be gone, so the
            // handler keeps its own copy of the address.
            const QUrl page = finding.page;
            connect(open, &QPushButton::clicked, box, [page] {
                // The link came from the feed, not from the address checked earlier, so it gets
                // its own check before it goes to the browser.
                if (WSHttps::isAllowed(page)) QDesktopServices::openUrl(page);
            });
        }
        break;
    }
    }
    if (parentWindow_) box->setWindowModality(Qt::WindowModal);
    // Unlike exec(), open() returns at once and the box outlives this call, which is why it is
    // created on the heap and deletes itself on closing.
    box->open();
}
