// dorvu_gl3::sprite::kind::factory: makes the sprite kind for a backend-level style: a new vertex
// array and buffer (creation problems are printed and the work goes on), the kind's shared fill
// mode from the fill-mode factory, and the kind set up.
#pragma once

#include <memory>

#include "engine/render/canvas/SpriteKind.h"

namespace dorvu_gl3::sprite::kind::factory {

class SpriteKindFactory {
 public:
  virtual ~SpriteKindFactory() = default;
  virtual std::unique_ptr<SpriteKind> create(const FillStyleSupported& style,
                                             fill_mode::factory::FillModeFactory& modes,
                                             const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) = 0;
};

class SpriteKindFactoryBasic final : public SpriteKindFactory {
 public:
  std::unique_ptr<SpriteKind> create(const FillStyleSupported& style, fill_mode::factory::FillModeFactory& modes,
                                     const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) override;
};

}  // namespace dorvu_gl3::sprite::kind::factory
