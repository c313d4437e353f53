/*
 * Turns a style into a sprite kind with its own GL objects and a fill mode from the given factory.
 * No vertices are written here, so update_vertex_data() has to run on the result before its first
 * draw.
 */
#include "engine/render/canvas/SpriteKindFactory.h"

#include <cstdio>

#include "engine/render/canvas/GLConstants.h"
#include "engine/render/canvas/SpriteKindImage.h"
#include "engine/render/canvas/SpriteKindSolid.h"

namespace dorvu_gl3::sprite::kind::factory {

std::unique_ptr<SpriteKind> SpriteKindFactoryBasic::create(const FillStyleSupported& style,
                                                           fill_mode::factory::FillModeFactory& modes,
                                                           const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) {
  // The names start at 0, and the inner block ends this borrow before gl is passed on.
  uint32_t vertexArray = 0, buffer = 0;
  {
    auto calls = gl->borrow();
    calls->GenVertexArrays(1, &vertexArray);
    if (calls->GetError() != gl::kNoError) std::fputs("Error creating VAO\n", stdout);
    calls->GenBuffers(1, &buffer);
    if (calls->GetError() != gl::kNoError) std::fputs("Error creating VBO\n", stdout);
  }
  auto assets = std::make_unique<kinds::common::SpriteAssets>(gl, vertexArray, buffer);
  // The mode is chosen by the same image-or-solid question as the kind below, so the two agree.
  SharedFillMode mode = modes.create(style.is_image(), gl);
  std::unique_ptr<SpriteKind> kind;
  if (const auto* image = style.image()) {
    kind = std::make_unique<kinds::image::SpriteKindImage>(std::move(assets), std::move(mode), *image);
  } else {
    kind = std::make_unique<kinds::solid::SpriteKindSolid>(std::move(assets), std::move(mode), style.solid()->color);
  }
  // Records the attribute layout in the new vertex array, so it needs the assets and mode already
  // in place.
  kind->setup();
  return kind;
}

}  // namespace dorvu_gl3::sprite::kind::factory
