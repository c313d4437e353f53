/*
 * Gives a font its size: systemFontOfSize starts from the application's font and leaves the sizing
 * to fontWithSize, which uses point sizes for fractions because QFont's pixel sizes are integers.
 */
#include "foundation/extensions/QRVNFontExtensions.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

QFont QRVNFontExtensions::systemFontOfSize(double points, bool bold) {
    QFont font = fontWithSize(QGuiApplication::font(), points);
    font.setBold(bold);
    return font;
}

QFont QRVNFontExtensions::fontWithSize(QFont font, double points) {
    // Written this way round so that NaN is refused along with zero and negative sizes.
    if (!(points > 0))
        return font;
    if (std::floor(points) == points) {
        font.setPixelSize(static_cast<int>(points));
        return font;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dots per inch, 13.5 becomes 13.5 * 72 / 96 = 10.125 Qt points.
    font.setPointSizeF(points * 72.0 / dpi);
    return font;
}
