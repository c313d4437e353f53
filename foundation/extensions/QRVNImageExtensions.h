#pragma once
// Image helpers: the drop-down arrow, resizing, and saving PNG or JPEG files without overwriting ("Shot",
// "Shot 2", ...). Saving answers the written path, or an empty string when nothing could be written.
// Drawing on any thread (QImage); saving on any thread.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

class QRVNImageExtensions {
public:
    // A 10 by 12 point image (drawn at `scale` pixels per point): the triangle (0, 3), (5, 10), (10, 3)
    // filled with the colour (black when invalid), a small downward arrow.
    static QImage imageOfDropdownArrow(const QColor& color = Qt::black, qreal scale = 2.0);

    // A new image of the size truncated to whole pixels (32-bit with alpha) into which the image is drawn
    // whole; a null image when the source is null or the size is empty.
    static QImage resize(const QImage& image, QSizeF size);

    static QString savePNG(const QImage& image, const QString& folder, const QString& name, bool overwriteExisting = false);
    // JPEG at quality 30 (compression factor 0.3).
    static QString saveJPG(const QImage& image, const QString& folder, const QString& name, bool overwriteExisting = false);
    // Writes data to folder/name.extension; without overwriting, the name is first made unique among the
    // files there. The path written, or empty when the write failed.
    static QString saveData(const QByteArray& data, const QString& folder, const QString& name, const QString& extension,
                            bool overwriteExisting);
};
