// vexel-factory-presets: builds the factory preset pack from its recipes on the factory rack, draws each
// preset on the GPU (a display with OpenGL 3.3 core is needed: llvmpipe under Xvfb will do) and writes the
// pack folder the program installs at launch:
//
//   <out>/presets.plist                       the pack: id, version, author, name
//   <out>/patches/<name>.vexelPatch/          one patch package per preset, its preview drawn by the rack
//
//   vexel-factory-presets --out <folder> [--sheet <file.png>] [--guide <file.html>]
//
// The folder is emptied first. --sheet also writes every preview in one picture, named, for a person to
// look at before committing; --guide the guide's page of presets (each one's name, preview and text), which
// finds the previews in ../FactoryPresets beside it, as the resources are laid out.
//
// tools/make-factory-presets runs it on an X server of its own and puts the result into the resources.
#include "tools/factory-presets/VexelFactoryPresets.h"
#include "tools/factory-presets/VexelPresetBuilder.h"

#include "engine/model/Author.h"
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/patch/HZXPatch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/UrbaCoder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QImage>
#include <QPainter>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vexel-factory-presets --out <folder> [--sheet <file.png>] [--guide <file.html>]\n");
    return 2;
}

// The guide's page of presets, in the pack's order, each preview from the installed pack beside the guide.
bool writeGuidePage(const QString& file, const std::vector<std::pair<QString, QString>>& packages) {
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Vexel factory presets</title>\n"
        "<link rel=\"stylesheet\" href=\"guide.css\">\n</head>\n<body>\n"
        "<!-- Written by tools/make-factory-presets from the presets' recipes: do not edit by hand. -->\n"
        "<p><a href=\"index.html\">Vexel Guide</a></p>\n<h1>Factory presets</h1>\n"
        "<p>These presets come with Vexel and are listed under <em>Presets</em> in the browser. They cannot be "
        "overwritten: change one and save it with <em>Duplicate</em> to keep your version. A newer version of "
        "Vexel may bring newer versions of them; your own patches are never touched.</p>\n<div class=\"presets\">\n");
    for (const auto& [package, description] : packages) {
        const QString name = package.chopped(int(sizeof(".vexelPatch")) - 1);
        const QString preview = QStringLiteral("../FactoryPresets/patches/%1/patchData/previews/mainOut.jpg")
                                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(package)));
        html += QStringLiteral("<div class=\"preset\"><img src=\"%1\" alt=\"\" width=\"160\" height=\"120\">"
                               "<h3>%2</h3><p>%3</p></div>\n")
                    .arg(preview, name.toHtmlEscaped(), description.toHtmlEscaped());
    }
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(html.toUtf8()) == html.toUtf8().size();
}

// The previews in rows of four at half size, each with its preset's name.
bool writeSheet(const QString& file, const std::vector<std::pair<QString, QImage>>& previews) {
    constexpr int kColumns = 4, kWidth = 320, kHeight = 240, kCaption = 20;
    const int rows = int((previews.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kWidth, rows * (kHeight + kCaption), QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const int x = int(i % kColumns) * kWidth, y = int(i / kColumns) * (kHeight + kCaption);
        const QImage& preview = previews[i].second;
        painter.drawImage(QRect(x, y, kWidth, kHeight), preview);
        painter.drawText(QRect(x, y + kHeight, kWidth, kCaption), Qt::AlignCenter, previews[i].first);
    }
    painter.end();
    return sheet.save(file);
}

}  // namespace

int main(int argc, char** argv) {
    QString out, sheet, guide;
    for (int i = 1; i + 1 < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (option == QLatin1String("--out")) out = QString::fromLocal8Bit(argv[++i]);
        else if (option == QLatin1String("--sheet")) sheet = QString::fromLocal8Bit(argv[++i]);
        else if (option == QLatin1String("--guide")) guide = QString::fromLocal8Bit(argv[++i]);
    }
    if (out.isEmpty()) return usage();

    // The presets' data folders (their previews) are made in a data home of this run's own, never the user's.
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) {
        std::fprintf(stderr, "vexel-factory-presets: no temporary folder\n");
        return 1;
    }
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    HZXGlobalSettings::setAppName("Vexel");
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    HZXGlobalSettings::setPatchUTI("com.Quorvane.Vexel.patch");

    QDir folder(out);
    if (folder.exists() && !folder.removeRecursively()) {
        std::fprintf(stderr, "vexel-factory-presets: %s could not be emptied\n", qUtf8Printable(out));
        return 1;
    }
    if (!QDir().mkpath(folder.filePath(QStringLiteral("patches")))) {
        std::fprintf(stderr, "vexel-factory-presets: %s could not be made\n", qUtf8Printable(out));
        return 1;
    }

    auto author = Author::make();
    author->setName(std::string(VexelFactoryPresets::kAuthorName));
    int written = 0;
    std::vector<std::pair<QString, QImage>> previews;
    std::vector<std::pair<QString, QString>> packages;  // folder name, description
    {
        VexelPresetBuilder builder(QSizeF(640, 480));
        if (!builder.ready()) {
            std::fprintf(stderr, "vexel-factory-presets: no OpenGL 3.3 core context (run it under xvfb-run)\n");
            return 1;
        }
        try {
            for (const auto& recipe : VexelFactoryPresets::recipes()) {
                builder.begin();
                recipe.build(builder);
                const auto package = builder.finish(recipe.name, author, folder.filePath(QStringLiteral("patches")).toStdString());
                if (!package) return 1;
                previews.emplace_back(recipe.name, builder.working()->modelObject()->preview());
                packages.emplace_back(QString::fromStdString(package->filename().string()), recipe.description);
                std::printf("%s\n", qUtf8Printable(recipe.name));
                ++written;
            }
        } catch (const std::runtime_error& fault) {
            std::fprintf(stderr, "vexel-factory-presets: a recipe is wrong: %s\n", fault.what());
            return 1;
        }
    }

    auto pack = PresetPack::make();
    pack->setPackID(std::string(VexelFactoryPresets::kPackID));
    pack->setName(std::string(VexelFactoryPresets::kPackName));
    pack->setVersion(VexelFactoryPresets::kVersion);
    pack->setAuthor(author);
    if (!UrbaCoder::archiveRootObjectToFile(pack, folder.filePath(QStringLiteral("presets.plist")).toStdString())) {
        std::fprintf(stderr, "vexel-factory-presets: presets.plist could not be written\n");
        return 1;
    }
    if (!guide.isEmpty() && !writeGuidePage(guide, packages)) {
        std::fprintf(stderr, "vexel-factory-presets: %s could not be written\n", qUtf8Printable(guide));
        return 1;
    }
    if (!sheet.isEmpty() && !writeSheet(sheet, previews)) {
        std::fprintf(stderr, "vexel-factory-presets: %s could not be written\n", qUtf8Printable(sheet));
        return 1;
    }
    std::printf("%d presets written to %s\n", written, qUtf8Printable(out));
    return 0;
}
