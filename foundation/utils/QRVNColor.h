#pragma once
// Colour arithmetic on QColor: lighter, darker, more or less opaque, interpolated, and a random colour.
// Results of the arithmetic are RGB colours with components 0 to 1; opacify/transparentize keep the
// receiver's own colour model. Stateless; any thread may call them.

#include <QColor>

namespace QRVNColor {

// Hue, saturation and brightness each k / 256 for an independent random k in 0..255 (none reaches 1); alpha 1.
QColor randomColor();

// The same colour with alpha min(alpha + amount, 1); only the alpha changes, in the colour's own model.
QColor opacify(const QColor& color, double amount);

// The same colour with alpha max(0, alpha - amount); only the alpha changes, in the colour's own model.
QColor transparentize(const QColor& color, double amount);

// Red, green and blue each clamp(component + amount, 0, 1) in RGB; alpha unchanged.
QColor lighten(const QColor& color, double amount);

// lighten with the negated amount.
QColor darken(const QColor& color, double amount);

// Red, green, blue and alpha each lerp(own, other's, clamp(factor, 0, 1)), both read in RGB.
QColor lerpedWithColor(const QColor& color, const QColor& other, double factor);

// lerpedWithColor with factor 0.5.
QColor averagedWithColor(const QColor& color, const QColor& other);

} // namespace QRVNColor
