// dorvu_gl3::fill_mode::modes::image::FillModeImage: the program that samples a rectangle texture
// at pixel coordinates (alpha forced to 1 unless use_alpha). Vertices: x, y, s, t as floats.
#pragma once

#include "engine/render/canvas/FillMode.h"

namespace dorvu_gl3::fill_mode::modes::image {

class FillModeImage final : public FillMode {
 public:
  void setup_vertex_attribs() override;
  bool key() const override { return true; }

 protected:
  const char* vertex_source() const override;
  const char* fragment_source() const override;
};

}  // namespace dorvu_gl3::fill_mode::modes::image
