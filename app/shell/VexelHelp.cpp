/*
 * Works out the URLs behind the help items and hands them to the desktop. An address from the
 * settings is read anew at each request; a shipped file counts only if it exists, and an empty URL
 * stands for having nowhere to go.
 */
#include "app/shell/VexelHelp.h"

#include "app/look/VexelResources.h"
#include "engine/core/hzx_logging.h"
#include "engine/ui/HZXSnapshotPadMessageView.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QSettings>

namespace {

QString setting(const char* key) { return QSettings().value(QString::fromLatin1(key)).toString().trimmed(); }

QUrl shippedFile(const QString& relative) {
    const QString path = VexelResources::path(relative);
    return QFileInfo::exists(path) ? QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()) : QUrl();
}

}  // namespace

QUrl VexelHelp::guideURL() {
    const QString address = setting(kGuideAddressKey);
    // An address in the settings wins without a check that it leads anywhere.
    if (!address.isEmpty()) return QUrl(address);
    return shippedFile(QStringLiteral("guide/index.html"));
}

QUrl VexelHelp::guideSectionURL(const QString& section) {
    QUrl url = guideURL();
    // A fragment set on an empty URL would make it non-empty, and the item would seem to have a
    // target.
    if (!url.isEmpty()) url.setFragment(section);
    return url;
}

QUrl VexelHelp::interfaceOverviewURL() { return shippedFile(QStringLiteral("Vexel-Interface-Overview.pdf")); }

QUrl VexelHelp::supportURL() {
    const QString address = setting(kSupportContactKey);
    return address.isEmpty() ? QUrl() : QUrl(address);
}

bool VexelHelp::open(const QUrl& url) {
    if (url.isEmpty() || !url.isValid()) return false;
    if (QDesktopServices::openUrl(url)) return true;
    hzx_log_warn(QStringLiteral("The desktop could not open %1").arg(url.toString()).toUtf8().constData());
    return false;
}

void VexelHelp::installSnapshotPadHelp() {
    // The locator works the URL out when it is called, so a guide address changed later is
    // followed.
    HZXSnapshotPadMessageView::setHelpPageLocator([] { return guideSectionURL(QString::fromLatin1(kSnapshotSection)); });
}
