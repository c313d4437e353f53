// dorvu_gl3::fill_mode::modes::solid::FillModeSolid: the program that writes one colour
// (solidColor). Vertices: x, y as floats.
#pragma once

#include "engine/render/canvas/FillMode.h"

namespace dorvu_gl3::fill_mode::modes::solid {

class FillModeSolid final : public FillMode {
 public:
  void setup_vertex_attribs() override;
  bool key() const override { return false; }

 protected:
  const char* vertex_source() const override;
  const char* fragment_source() const override;
};

}  // namespace dorvu_gl3::fill_mode::modes::solid
