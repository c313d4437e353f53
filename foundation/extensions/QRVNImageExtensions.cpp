/*
 * Draws the drop-down arrow, resizes images and writes them to disk. Both image savers encode into
 * memory through saveEncoded and hand the bytes to saveData, which settles the name and writes the
 * file. An image that cannot be encoded therefore neither creates nor truncates a file.
 */
#include "foundation/extensions/QRVNImageExtensions.h"

#include "foundation/extensions/QRVNStringExtensions.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QtGlobal>

QImage QRVNImageExtensions::imageOfDropdownArrow(const QColor& color, qreal scale) {
    if (scale <= 0)
        scale = 1;
    QImage image(qRound(10 * scale), qRound(12 * scale), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the path is given in points: at scale 2 the image is 20 by
    // 24 pixels and the tip (5, 10) lands at pixel (10, 20).
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(0, 3);
    arrow.lineTo(5, 10);
    arrow.lineTo(10, 3);
    arrow.closeSubpath();
    painter.fillPath(arrow, color.isValid() ? color : QColor(Qt::black));
    return image;
}

QImage QRVNImageExtensions::resize(const QImage& image, QSizeF size) {
    const int width = static_cast<int>(size.width());
    const int height = static_cast<int>(size.height());
    // Checked after truncation, so a width of 0.9 counts as 0 and gives a null image.
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage resized(width, height, QImage::Format_ARGB32);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to fill the rectangle, proportions not kept: 100 by 50 drawn into 40 by 40 is
    // squeezed sideways.
    painter.drawImage(QRectF(0, 0, width, height), image);
    return resized;
}

namespace {
QString saveEncoded(const QImage& image, const char* format, int quality, const QString& folder, const QString& name,
                    const QString& extension, bool overwrite) {
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return {};
    return QRVNImageExtensions::saveData(bytes, folder, name, extension, overwrite);
}
} // namespace

QString QRVNImageExtensions::savePNG(const QImage& image, const QString& folder, const QString& name, bool overwriteExisting) {
    // Quality -1 asks Qt for its default setting.
    return saveEncoded(image, "PNG", -1, folder, name, QStringLiteral("png"), overwriteExisting);
}

QString QRVNImageExtensions::saveJPG(const QImage& image, const QString& folder, const QString& name, bool overwriteExisting) {
    return saveEncoded(image, "JPG", 30, folder, name, QStringLiteral("jpg"), overwriteExisting);
}

QString QRVNImageExtensions::saveData(const QByteArray& data, const QString& folder, const QString& name,
                                      const QString& extension, bool overwriteExisting) {
    QString chosen = name;
    if (!overwriteExisting) {
        // The callback answers 0 for a name that is taken and 1 for a free one. It tests the full
        // path with this extension, so "Shot.jpg" does not stop "Shot.png" from being written.
        const auto unique = QRVNStringExtensions::uniqueIncremented(name, [&](const QString& candidate) {
            return QFileInfo::exists(QRVNStringExtensions::filePathForFolder(folder, candidate, extension)) ? 0 : 1;
        });
        if (!unique)
            return {};
        chosen = *unique;
    }
    const QString path = QRVNStringExtensions::filePathForFolder(folder, chosen, extension);
    QFile file(path);
    // Opening does not create missing folders, so the folder must exist already. With overwriting,
    // the old contents are gone from here on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Could not write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return {};
    }
    // QFile buffers what it is given, so write may accept all the bytes before they reach the
    // system; the flush brings out failures such as a full disk.
    if (file.write(data) != data.size() || !file.flush()) {
        qWarning("Could not write %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return {};
    }
    return path;
}
