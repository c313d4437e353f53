/*
 * Draws labelled pictures into one sheet and holds that sheet to a stored reference. Widgets are
 * first grabbed into images, and from there both kinds of rows take the same path through layout
 * and painting. The check saves the sheet, then either replaces the reference or loads it and
 * measures the share of differing pixels. Grabbing widgets and drawing text need a running GUI
 * application.
 */
#include "tests/support/VexelScreenshots.h"

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#ifndef VEXEL_SCREENSHOT_DIR
#error "VEXEL_SCREENSHOT_DIR must name the folder for rendered sheets"
#endif

namespace {
constexpr int kLabelWidth = 150;
constexpr int kRowGap = 8;
} // namespace

QFont VexelScreenshots::sheetFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QImage VexelScreenshots::renderSheet(const std::vector<Row>& rows) {
    std::vector<ImageRow> images;
    for (const Row& row : rows) {
        row.widget->ensurePolished();
        images.push_back({row.label, row.widget->grab().toImage().convertToFormat(QImage::Format_ARGB32)});
    }
    return renderSheet(images);
}

QImage VexelScreenshots::renderSheet(const std::vector<ImageRow>& rows) {
    // The height starts with one gap and each row adds its own height and another gap: shots of 30
    // and 50 pixels give 8 + 38 + 58 = 104.
    int width = kLabelWidth, height = kRowGap;
    std::vector<QImage> shots;
    for (const ImageRow& row : rows) {
        QImage shot = row.image.convertToFormat(QImage::Format_ARGB32);
        // The layout counts in pixels. With a ratio of 2 a shot 200 pixels wide would be painted
        // only 100 wide and leave half its place empty.
        shot.setDevicePixelRatio(1);
        shots.push_back(shot);
        width = std::max(width, kLabelWidth + shot.width() + kRowGap);
        height += shot.height() + kRowGap;
    }
    QImage sheet(width, height, QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    painter.setFont(sheetFont());
    painter.setPen(Qt::black);
    int y = kRowGap;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        painter.drawText(QRect(kRowGap, y, kLabelWidth - kRowGap, shots[i].height()), Qt::AlignVCenter | Qt::AlignLeft, rows[i].label);
        painter.drawImage(kLabelWidth, y, shots[i]);
        y += shots[i].height() + kRowGap;
    }
    return sheet;
}

double VexelScreenshots::differentShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 1;
    // One known format lets the scan lines below be read as QRgb values.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            if (d > kChannelTolerance)
                ++different;
        }
    }
    // With the limit of 0.01, a sheet of 200 by 100 pixels may have up to 200 differing pixels.
    return static_cast<double>(different) / (static_cast<double>(x.width()) * x.height());
}

// The sheet is saved before any comparison, so a failed check leaves a picture to look at. An
// assertion that fails here ends only this function; the calling test goes on.
void VexelScreenshots::checkSheet(const QString& name, const QImage& sheet, const QString& referenceFolder) {
    const QString outDir = QStringLiteral(VEXEL_SCREENSHOT_DIR);
    QDir().mkpath(outDir);
    const QString rendered = outDir + "/" + name + ".png";
    ASSERT_TRUE(sheet.save(rendered)) << rendered.toStdString();
    const QString referenceDir = qEnvironmentVariable("VEXEL_SOURCE_DIR") + "/" + referenceFolder;
    const QString reference = referenceDir + "/" + name + ".png";
    // In this mode nothing is compared: the new sheet becomes the reference and the check passes
    // once it is saved.
    if (qEnvironmentVariableIntValue("VEXEL_UPDATE_SCREENSHOTS") == 1) {
        QDir().mkpath(referenceDir);
        ASSERT_TRUE(sheet.save(reference)) << reference.toStdString();
        return;
    }
    const QImage expected(reference);
    ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString()
                                    << " (run with VEXEL_UPDATE_SCREENSHOTS=1 to make it, then look at it)";
    EXPECT_LE(differentShare(sheet, expected), kMaxDifferent)
        << name.toStdString() << ": " << rendered.toStdString() << " differs from " << reference.toStdString();
}
