/*
 * Turns a resource name into an image, from a PNG in the resource folder when that is usable and
 * otherwise by painting a substitute. image() builds the path through path() and
 * resourceDirectory(), checks the dimensions before decoding, and falls back to drawn(), which
 * matches names exactly. Nothing is cached, so each call reads or paints again and a caller that
 * paints often should keep the result. The application object must exist first, since the folder
 * is found from the program's location and the artwork uses fonts.
 */
#include "app/look/VexelResources.h"

#include "foundation/extensions/QRVNFontExtensions.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#ifndef VEXEL_VERSION_STRING
// Used when the build defines no version. A build that does must supply a quoted string literal,
// because QStringLiteral needs one at compile time.
#define VEXEL_VERSION_STRING "1.0.0"
#endif

namespace {

// Resource images are small artwork; anything larger is refused rather than decoded.
constexpr int kMaxResourceSide = 4096;

// The drawn artwork's lettering, its size in points (pixels of the image).
QFont artworkFont(double points, QFont::Weight weight = QFont::Normal) {
    // Naming the family keeps the lettering independent of the application's font; Qt substitutes
    // another family where this one is not installed.
    QFont font = QRVNFontExtensions::fontWithSize(QFont(QStringLiteral("DejaVu Sans")), points);
    font.setWeight(weight);
    return font;
}

QImage drawn(const QString& name) {
    if (name == QLatin1String("splashScreen")) {
        QImage image(380, 195, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 380, 195);
        g.setColorAt(0, QColor(38, 36, 44));
        g.setColorAt(1, QColor(16, 16, 20));
        QPainterPath rounded;
        // Half a pixel is left free on each side, so the smoothed edge stays inside the 380 by 195
        // image.
        rounded.addRoundedRect(QRectF(0.5, 0.5, 379, 194), 8, 8);
        p.fillPath(rounded, g);
        for (int i = 0; i < 6; ++i) {
            // The hue runs from 0.55 to 0.55 + 0.07 * 5 = 0.90, staying below the limit of 1 that
            // fromHsvF accepts.
            QColor c = QColor::fromHsvF(0.55 + 0.07 * i, 0.7, 0.9, 0.6);
            p.setPen(QPen(c, 3));
            p.drawLine(QPointF(40 + 18 * i, 150), QPointF(110 + 18 * i, 45));
        }
        p.setPen(QColor(235, 235, 235));
        p.setFont(artworkFont(45, QFont::Bold));
        p.drawText(QRectF(170, 60, 200, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vexel"));
        return image;
    }
    if (name == QLatin1String("defaultPatchPreview")) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(20, 20, 22));
        QPainter p(&image);
        p.setPen(QColor(90, 90, 95));
        p.setFont(artworkFont(24));
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Vexel"));
        return image;
    }
    if (name == QLatin1String("toolbarLogo")) {
        QImage image(72, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor(200, 196, 190));
        p.setFont(artworkFont(19, QFont::Bold));
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VEXEL"));
        return image;
    }
    // The three icons share one transparent canvas and a black pen; the inner tests choose the
    // shape, and the last branch can only be the help icon.
    if (name == QLatin1String("iconSave") || name == QLatin1String("iconCopy") || name == QLatin1String("iconHelp")) {
        QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.6));
        if (name == QLatin1String("iconSave")) {
            p.drawRoundedRect(QRectF(2.5, 2.5, 13, 13), 2, 2);
            p.fillRect(QRectF(5, 3, 8, 4), Qt::black);
        } else if (name == QLatin1String("iconCopy")) {
            p.drawRoundedRect(QRectF(2.5, 5.5, 9, 10), 1.5, 1.5);
            p.drawRoundedRect(QRectF(6.5, 2.5, 9, 10), 1.5, 1.5);
        } else {
            p.drawEllipse(QRectF(2, 2, 14, 14));
            p.setFont(artworkFont(11, QFont::Bold));
            p.drawText(QRectF(2, 2, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        }
        return image;
    }
    if (name == QLatin1String("panelBackgroundPattern")) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor::fromRgbF(0.12f, 0.12f, 0.13f));
        QPainter p(&image);
        p.setPen(QColor::fromRgbF(0.14f, 0.14f, 0.15f));
        // The points lie 4 apart on the diagonal of an 8-pixel tile, so the next one falls at 9,
        // which is 1 in the neighbouring tile, and the pattern repeats without a seam.
        p.drawPoint(1, 1);
        p.drawPoint(5, 5);
        return image;
    }
    if (name == QLatin1String("knobTexture")) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The radii are 4, 7, 10 and so on up to 31. A step of 3 flips between even and odd, so
        // faint and strong rings alternate, and the outermost still fits in the half-width of 32.
        for (int r = 4; r < 32; r += 3) {
            p.setPen(QPen(QColor(255, 255, 255, (r % 2) ? 160 : 60), 1));
            p.drawEllipse(QPointF(32, 32), r, r);
        }
        return image;
    }
    // An unknown name gives a null image, which callers can test with isNull().
    return {};
}

}  // namespace

QString VexelResources::resourceDirectory() {
    const QByteArray overridden = qgetenv("VEXEL_RESOURCE_DIR");
    // A variable that is set but empty counts as not set.
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
    // cleanPath folds the step upwards as text: /opt/demo/bin/../share/vexel becomes
    // /opt/demo/share/vexel.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vexel"));
}

QString VexelResources::path(const QString& relative) {
    return resourceDirectory() + QLatin1Char('/') + relative;
}

QImage VexelResources::image(const QString& name) {
    QImageReader reader(path(QStringLiteral("images/") + name + QStringLiteral(".png")));
    // The reader takes the size from the file's header where the format allows, so an oversized
    // image is turned down without decoding its pixels. A missing file gives an invalid size and
    // also ends in the drawn image.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= kMaxResourceSide && size.height() <= kMaxResourceSide) {
        QImage image = reader.read();
        // A good header can still be followed by damaged data; read() then returns null and the
        // drawn image is used.
        if (!image.isNull()) return image;
    }
    return drawn(name);
}

QString VexelResources::shortVersion() {
    return QStringLiteral(VEXEL_VERSION_STRING);
}
