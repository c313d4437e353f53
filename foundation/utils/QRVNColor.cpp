/*
 * Computes new colours without touching the arguments. Brightness changes and blends convert to
 * RGB first and clamp there, whereas opacity changes edit a copy's alpha in place. Darkening and
 * averaging are thin calls onto lighten and lerpedWithColor.
 */
#include "foundation/utils/QRVNColor.h"

#include "foundation/utils/QRVNNumeric.h"

#include <algorithm>

namespace QRVNColor {

namespace {

double randomComponent()
{
    // Keeps the low eight bits, so the largest result is 255 / 256 = 0.99609375.
    return static_cast<double>(QRVNRandom32() & 0xFFu) / 256.0;
}

} // namespace

QColor randomColor()
{
    // Drawn in the order hue, saturation, brightness.
    const double hue = randomComponent();
    // Separate statements fix the order of the draws; as arguments of one call they would be
    // evaluated in an unspecified order.
    const double saturation = randomComponent();
    const double brightness = randomComponent();
    return QColor::fromHsvF(static_cast<float>(hue), static_cast<float>(saturation), static_cast<float>(brightness), 1.0f);
}

QColor opacify(const QColor& color, double amount)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::min(color.alphaF() + amount, 1.0)));
    return result;
}

QColor transparentize(const QColor& color, double amount)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(std::max(0.0, color.alphaF() - amount)));
    return result;
}

QColor lighten(const QColor& color, double amount)
{
    // Converting once lets the three components be read from one RGB colour, whatever model the
    // argument uses.
    const QColor rgb = color.toRgb();
    // Each component is clamped by itself, so hue can shift: adding 0.2 to (0.9, 0.5, 0.1) gives
    // (1.0, 0.7, 0.3). Darkening the result by 0.2 therefore does not restore the first red.
    return QColor::fromRgbF(static_cast<float>(clamp(rgb.redF() + amount, 0.0, 1.0)),
                            static_cast<float>(clamp(rgb.greenF() + amount, 0.0, 1.0)),
                            static_cast<float>(clamp(rgb.blueF() + amount, 0.0, 1.0)),
                            rgb.alphaF());
}

QColor darken(const QColor& color, double amount)
{
    return lighten(color, -amount);
}

QColor lerpedWithColor(const QColor& color, const QColor& other, double factor)
{
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    // Keeps the blend between the two colours: a factor of 1.5 gives the other colour, not a point
    // beyond it.
    const double t = clamp(factor, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF(), t)),
                            static_cast<float>(lerp(a.greenF(), b.greenF(), t)),
                            static_cast<float>(lerp(a.blueF(), b.blueF(), t)),
                            static_cast<float>(lerp(a.alphaF(), b.alphaF(), t)));
}

QColor averagedWithColor(const QColor& color, const QColor& other)
{
    return lerpedWithColor(color, other, 0.5);
}

} // namespace QRVNColor
