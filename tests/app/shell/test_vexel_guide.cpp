// The guide as it ships (app/shell/resources/guide): every picture and page a page points at is there,
// every anchor a link names is on its page (the snapshot pad's help link among them), and the page of
// presets shows every factory preset with its preview.
#include "app/shell/VexelHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The tests read the source tree, so VEXEL_SOURCE_DIR must be set for the pages to be found.
QString resources() { return QString::fromLocal8Bit(qgetenv("VEXEL_SOURCE_DIR")) + QStringLiteral("/app/shell/resources"); }

// A file that does not open reads as empty text, so it shows up in the callers as a missing anchor
// or heading.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QSet<QString> anchorsOf(const QString& html) {
    QSet<QString> ids;
    // The whitespace in front keeps attributes that merely end in id, such as data-id, from
    // counting as anchors.
    static const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]+)\""));
    for (auto m = id.globalMatch(html); m.hasNext();) ids.insert(m.next().captured(1));
    return ids;
}

TEST(VexelGuide, everyLinkAndPictureOfThePagesIsThere) {
    const QDir guide(resources() + QStringLiteral("/guide"));
    const QStringList pages = guide.entryList({QStringLiteral("*.html")}, QDir::Files);
    // Without these two checks an empty or wrong folder would leave the loop below nothing to look
    // at.
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    ASSERT_TRUE(pages.contains(QStringLiteral("presets.html")));
    static const QRegularExpression link(QStringLiteral("\\s(?:href|src)=\"([^\"]+)\""));
    int checked = 0;
    for (const QString& page : pages) {
        const QString html = read(guide.filePath(page));
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QUrl url(m.next().captured(1));
            if (!url.scheme().isEmpty()) continue;  // the web and mail are not the guide's
            SCOPED_TRACE((page + QStringLiteral(": ") + url.toString()).toStdString());
            // A link such as "#top" has an empty path and means its own page. Other paths are
            // resolved from the guide folder, so "../" leads out of it into the resources.
            const QString target = url.path().isEmpty() ? guide.filePath(page) : QFileInfo(guide.filePath(url.path())).absoluteFilePath();
            EXPECT_TRUE(QFileInfo::exists(target)) << "points at nothing";
            if (url.hasFragment()) {
                EXPECT_TRUE(anchorsOf(read(target)).contains(url.fragment())) << "no such anchor";
            }
            ++checked;
        }
    }
    // Guards the pattern itself: if it stopped matching, the loop would check nothing and find no
    // fault.
    EXPECT_GT(checked, 30);
    EXPECT_TRUE(anchorsOf(read(guide.filePath(QStringLiteral("index.html")))).contains(QString::fromLatin1(VexelHelp::kSnapshotSection)))
        << "the snapshot pad's help link lands on its section";
}

TEST(VexelGuide, thePageOfPresetsShowsEveryFactoryPreset) {
    const QString html = read(resources() + QStringLiteral("/guide/presets.html"));
    const QDir patches(resources() + QStringLiteral("/FactoryPresets/patches"));
    // A patch package is a folder, hence Dirs and not Files.
    const QStringList packages = patches.entryList({QStringLiteral("*.vexelPatch")}, QDir::Dirs);
    ASSERT_FALSE(packages.isEmpty());
    for (const QString& package : packages) {
        SCOPED_TRACE(package.toStdString());
        // "Slow Wave.vexelPatch" gives "Slow Wave", the text its heading must have once escaped
        // for HTML.
        const QString name = package.chopped(int(QStringLiteral(".vexelPatch").size()));
        EXPECT_TRUE(html.contains(QStringLiteral("<h3>%1</h3>").arg(name.toHtmlEscaped())));
        // The picture's address holds the package name percent-encoded, so "Slow Wave.vexelPatch"
        // is looked for as "Slow%20Wave.vexelPatch".
        EXPECT_TRUE(html.contains(QString::fromLatin1(QUrl::toPercentEncoding(package)) + QStringLiteral("/patchData/previews/mainOut.jpg")));
    }
}

}  // namespace
