// A 2-D affine transform in pixels: x' = m11 x + m21 y + tX, y' = m12 x + m22 y + tY. Value type.
#pragma once

#include <cmath>
#include <optional>

struct KXAffineTransform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;

  static KXAffineTransform identity() { return {}; }
  static KXAffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static KXAffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Counter-clockwise in a y-up frame.
  static KXAffineTransform rotationDegrees(double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
  }

  // First this, then `next`.
  KXAffineTransform followedBy(const KXAffineTransform& n) const {
    return {m11 * n.m11 + m12 * n.m21, m11 * n.m12 + m12 * n.m22, m21 * n.m11 + m22 * n.m21,
            m21 * n.m12 + m22 * n.m22, tX * n.m11 + tY * n.m21 + n.tX, tX * n.m12 + tY * n.m22 + n.tY};
  }

  // None when the transform folds the plane onto a line.
  std::optional<KXAffineTransform> inverted() const {
    const double det = m11 * m22 - m12 * m21;
    if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return std::nullopt;
    KXAffineTransform i{m22 / det, -m12 / det, -m21 / det, m11 / det, 0, 0};
    i.tX = -(tX * i.m11 + tY * i.m21);
    i.tY = -(tX * i.m12 + tY * i.m22);
    return i;
  }

  friend bool operator==(const KXAffineTransform&, const KXAffineTransform&) = default;
};
