// The canvas's plain values: rectangles in points (origin bottom-left, y up), RGBA colours and the
// canvas-level fill styles a sprite is given. No behaviour beyond comparison.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "engine/render/canvas/SharedPtr.h"

namespace dorvu {

// Origin and size, 64-bit floats. Equal only when all four numbers compare equal, so a rectangle
// holding a NaN always counts as changed.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  bool operator!=(const Rect& o) const { return !(*this == o); }
  // Half-open: the left and bottom edges belong to the rectangle, the right and top ones do not.
  bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  double right() const { return x + width; }
  double top() const { return y + height; }
};

using Color = std::array<float, 4>;

namespace image {
class Token;
}

namespace style {

// How an image fills its sprite: 0 stretch over the rectangle, 1 fit proportionally (centred),
// 2 a third mode the GL backend does not draw.
enum class ImageScaling : uint8_t { Stretch = 0, Fit = 1, Fill = 2 };

struct Solid {
  Color color{0, 0, 0, 1};
};

struct Image {
  plyptr::shared::SharedPtr<image::Token> token;
  std::optional<Rect> source;  // texture pixels; none: the whole image
  ImageScaling scaling = ImageScaling::Stretch;
};

// A style no backend of this system draws (kept so a backend's refusal is explicit).
struct Gradient {
  Color from{}, to{};
};

}  // namespace style

using FillStyle = std::variant<style::Solid, style::Image, style::Gradient>;

}  // namespace dorvu
