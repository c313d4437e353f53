// Sprites over the GL backend, checked on a recording GL: the quad, clip and texture coordinates in
// stretch and fit, vertex order, when vertex data is rebuilt and when a kind is replaced, id
// recycling, programs shared per fill kind, the viewport, and the programming errors that stop.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/render/canvas/Canvas.h"
#include "engine/render/canvas/ImageToken.h"
#include "engine/render/canvas/SpriteKindImage.h"
#include "engine/render/canvas/SpriteKindSolid.h"
#include "tests/engine/render/canvas/RecordingGL3.h"

namespace {

using dorvu::Rect;
using dorvu_gl3::backend::CanvasBackendGL3;
using plyptr::shared::SharedPtr;
using namespace dorvu::style;

// The test and the backend share one recording GL, so what the backend calls can be read here
// directly. Members are built in the order declared, and each needs the one before it.
class SpriteCanvasTest : public ::testing::Test {
 protected:
  std::shared_ptr<vexel_test::RecordingGL3> gl = std::make_shared<vexel_test::RecordingGL3>();
  SharedPtr<CanvasBackendGL3> backend =
      SharedPtr<CanvasBackendGL3>::make(std::make_shared<qrvn_gl3_stateful::GL3Stateful>(gl));
  dorvu::canvas::Canvas canvas{backend};

  // The size and scale are set before update_viewport, which works from both. The mutable borrow
  // ends on return, leaving the backend free for the sprites to borrow.
  void viewport(double w, double h, double scale = 1) {
    auto b = backend.borrow_mut();
    b->set_size(w, h);
    b->set_scale(scale);
    b->update_viewport();
  }
  // Registers a texture name without uploading anything. The image lives as long as its token is
  // held, be it by a style or by the test.
  SharedPtr<dorvu::image::Token> texture(uint32_t name, double w, double h) {
    return CanvasBackendGL3::register_external_texture(backend, name, w, h);
  }
  // The vertex data of the buffer the sprite's kind draws with.
  std::vector<float> vertices(const dorvu::sprite::Sprite& sprite) {
    auto b = backend.borrow_mut();
    auto* entry = b->find_sprite(sprite.id());
    // The cast tells the two kinds apart, as each has a buffer and a vertex layout of its own: x,
    // y, s, t for an image and x, y for a solid.
    if (auto* image = dynamic_cast<dorvu_gl3::sprite::kind::kinds::image::SpriteKindImage*>(entry->kind.get())) {
      return gl->bufferData[image->assets().buffer()];
    }
    auto* solid = dynamic_cast<dorvu_gl3::sprite::kind::kinds::solid::SpriteKindSolid*>(entry->kind.get());
    return gl->bufferData[solid->assets().buffer()];
  }
};

// The fatal size check returns from this helper before the loop could index past the shorter
// vector.
void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "float " << i;
}

TEST_F(SpriteCanvasTest, aNewSpriteIsAnEmptyOpaqueBlackSolidThatDrawsNothing) {
  viewport(100, 100);
  auto sprite = canvas.create_sprite();
  EXPECT_TRUE(sprite->is_dirty());
  EXPECT_EQ(sprite->rect(), Rect{});
  EXPECT_EQ(std::get<Solid>(sprite->style()).color, (dorvu::Color{0, 0, 0, 1}));
  sprite->draw();
  // Only the width is zero here, so one empty side is enough to suppress the draw.
  sprite->set_rect({10, 10, 0, 50});
  sprite->draw();
  EXPECT_EQ(gl->calls["DrawArrays"], 0) << "a sprite of zero width or height issues no draw";
  EXPECT_EQ(backend.borrow()->sprite_count(), 1u) << "its entry exists all the same";
}

TEST_F(SpriteCanvasTest, solidQuadCornersInClipSpaceInStripOrder) {
  viewport(200, 100);
  auto sprite = canvas.create_sprite();
  // Clip x is 2x / width - 1: the left edge 50 gives 2 * 50 / 200 - 1 = -0.5 and the right edge
  // 150 gives 0.5. In y, 25 and 75 out of 100 give -0.5 and 0.5.
  sprite->set_rect({50, 25, 100, 50});
  sprite->set_style(Solid{{1, 0.5f, 0.25f, 1}});
  sprite->draw();
  // bottom-left, bottom-right, top-left, top-right
  expectFloats(vertices(*sprite), {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f});
  ASSERT_EQ(gl->draws.size(), 1u);
  // 0x0005 is GL_TRIANGLE_STRIP, where four vertices make two triangles. That is why the corners
  // go left, right, left, right and not around the quad.
  EXPECT_EQ(gl->draws[0].mode, 0x0005u);
  EXPECT_EQ(gl->draws[0].count, 4);
  EXPECT_EQ(gl->uniform4f.back(), (std::vector<float>{1, 0.5f, 0.25f, 1}));
}

TEST_F(SpriteCanvasTest, imageFittedIntoASquareIsLetterboxedWithFullTextureCoordinates) {
  viewport(400, 400);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 400, 400});
  // The scale is the smaller of 400 / 640 = 0.625 and 400 / 480 = 0.833, so the image becomes 400
  // by 300 with (400 - 300) / 2 = 50 left free below and above.
  sprite->set_style(Image{texture(77, 640, 480), std::nullopt, ImageScaling::Fit});
  sprite->draw();
  // quad (0, 50)-(400, 350): clip y -0.75..0.75; s 0..640, t 0..480 bottom to top
  expectFloats(vertices(*sprite), {-1, -0.75f, 0, 0, 1, -0.75f, 640, 0, -1, 0.75f, 0, 480, 1, 0.75f, 640, 480});
  EXPECT_EQ(gl->boundTexture, 77u);
}

TEST_F(SpriteCanvasTest, imageStretchedCoversTheSpriteAndASourceRectangleSetsTheTextureCoordinates) {
  viewport(100, 100);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 50, 100});
  // The source rectangle spans s from 10 to 10 + 30 = 40 and t from 20 to 20 + 40 = 60. Texture
  // coordinates are in texels, not in the range 0 to 1.
  sprite->set_style(Image{texture(5, 640, 480), Rect{10, 20, 30, 40}, ImageScaling::Stretch});
  sprite->draw();
  expectFloats(vertices(*sprite), {-1, -1, 10, 20, 0, -1, 40, 20, -1, 1, 10, 60, 0, 1, 40, 60});
}

TEST_F(SpriteCanvasTest, fitWithAnEmptyImageGivesAnEmptyQuadAtTheCentre) {
  viewport(100, 100);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 100, 100});
  // The fit scale divides by the image size, so a size of zero needs care: the expected quad
  // shrinks to the centre and holds no infinity or NaN.
  sprite->set_style(Image{texture(5, 0, 0), std::nullopt, ImageScaling::Fit});
  sprite->draw();
  expectFloats(vertices(*sprite), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// No viewport is set, so its size is still zero and the mapping to clip space would divide by it.
// Zeros are expected in place of infinities.
TEST_F(SpriteCanvasTest, aZeroViewportPutsEveryCoordinateAtZero) {
  auto sprite = canvas.create_sprite();
  sprite->set_rect({10, 10, 20, 20});
  sprite->draw();
  expectFloats(vertices(*sprite), {0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(SpriteCanvasTest, aNewTokenWithTheSameGeometryRebindsWithoutRebuildingVertices) {
  viewport(400, 300);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 400, 300});
  sprite->set_style(Image{texture(10, 640, 480), std::nullopt, ImageScaling::Fit});
  sprite->draw();
  // The count after the first build is the baseline for the comparisons that follow.
  const int writes = gl->calls["BufferData"];
  sprite->set_style(Image{texture(11, 640, 480), std::nullopt, ImageScaling::Fit});
  sprite->draw();
  EXPECT_EQ(gl->calls["BufferData"], writes) << "same source rectangle and scaling: the vertex data stays";
  EXPECT_EQ(gl->boundTexture, 11u);
  EXPECT_EQ(backend.borrow()->images().size(), 1u) << "the first token went with the old style";
  sprite->draw();
  sprite->draw();
  EXPECT_EQ(gl->calls["BufferData"], writes) << "a clean sprite redraws from cached vertex data";
  // A 640 by 480 image fills the 400 by 300 sprite exactly in either mode, so the rebuild follows
  // from the change of mode and not from different coordinates.
  sprite->set_style(Image{texture(12, 640, 480), std::nullopt, ImageScaling::Stretch});
  sprite->draw();
  EXPECT_EQ(gl->calls["BufferData"], writes + 1) << "another scaling mode rebuilds";
}

TEST_F(SpriteCanvasTest, switchingBetweenSolidAndImageReplacesTheKindAndItsBuffers) {
  viewport(100, 100);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 10, 10});
  sprite->draw();
  // Taken after the first draw, so the solid kind's own vertex array is already included.
  const int arrays = gl->calls["GenVertexArrays"];
  sprite->set_style(Image{texture(3, 8, 8), std::nullopt, ImageScaling::Stretch});
  sprite->draw();
  EXPECT_EQ(gl->calls["GenVertexArrays"], arrays + 1);
  EXPECT_EQ(gl->calls["DeleteVertexArrays"], 1);
  // Four vertices of x, y, s, t make 16 floats. The solid's four vertices of x, y make 8.
  EXPECT_EQ(vertices(*sprite).size(), 16u);
  sprite->set_style(Solid{{0, 1, 0, 1}});
  sprite->draw();
  EXPECT_EQ(gl->calls["GenVertexArrays"], arrays + 2);
  EXPECT_EQ(gl->calls["DeleteVertexArrays"], 2);
  EXPECT_EQ(vertices(*sprite).size(), 8u);
  EXPECT_EQ(backend.borrow()->images().size(), 0u) << "the image token went with the image style";
}

TEST_F(SpriteCanvasTest, freedSpriteAndImageIdsAreReusedMostRecentFirst) {
  auto a = canvas.create_sprite();
  auto b = canvas.create_sprite();
  auto c = canvas.create_sprite();
  EXPECT_EQ(std::vector<uint32_t>({a->id(), b->id(), c->id()}), std::vector<uint32_t>({0, 1, 2}));
  // Id 1 is freed first and id 0 second, so the next sprite gets 0, the id freed last. The sprite
  // c keeps id 2 in use meanwhile.
  b.reset();
  a.reset();
  EXPECT_EQ(canvas.create_sprite()->id(), 0u);
  auto t0 = texture(1, 1, 1);
  auto t1 = texture(2, 1, 1);
  EXPECT_EQ(t1.borrow()->id(), 1u);
  t0.reset();
  EXPECT_EQ(texture(3, 1, 1).borrow()->id(), 0u);
}

TEST_F(SpriteCanvasTest, oneProgramPerFillKindAndSwitchesOnlyBetweenKinds) {
  viewport(100, 100);
  std::vector<std::unique_ptr<dorvu::sprite::Sprite>> sprites;
  for (int i = 0; i < 4; ++i) {
    sprites.push_back(canvas.create_sprite());
    sprites.back()->set_rect({double(i), 0, 10, 10});
    // Sprites 0 and 1 stay solid and 2 and 3 become images, so one pass over them changes kind
    // once in the middle.
    if (i >= 2) sprites.back()->set_style(Image{texture(40 + i, 4, 4), std::nullopt, ImageScaling::Stretch});
  }
  for (auto& s : sprites) s->draw();
  EXPECT_EQ(gl->calls["CreateProgram"], 2);
  EXPECT_EQ(backend.borrow()->fill_modes_built(), 2u);
  EXPECT_EQ(gl->calls["UseProgram"], 2) << "solid, solid, image, image: two switches";
  EXPECT_EQ(gl->calls["DrawArrays"], 4);
  // The first pass ends on the image program, so the second switches to solid and back to image,
  // bringing the total from two to four.
  backend.borrow_mut()->forget_active_fill_mode();
  for (auto& s : sprites) s->draw();
  EXPECT_EQ(gl->calls["UseProgram"], 4) << "the state cache still filters a program already current";
  // A uniform keeps its value while another program is in use, so the black shared by both solids
  // need not be written again, not even in the second pass.
  EXPECT_EQ(gl->calls["Uniform4f"], 1) << "the same colour is written once";
}

TEST_F(SpriteCanvasTest, viewportIsTheSizeInPointsTimesTheScaleTruncated) {
  const struct {
    double w, h, scale;
    int pw, ph;
  } cases[] = {{640, 480, 1, 640, 480}, {400.7, 300.2, 2, 801, 600}, {10, 10, 0.33, 3, 3}, {0, 0, 2, 0, 0}};
  for (const auto& c : cases) {
    viewport(c.w, c.h, c.scale);
    EXPECT_EQ(gl->viewports.back(), (std::vector<int>{0, 0, c.pw, c.ph})) << c.w << "x" << c.h << "@" << c.scale;
  }
}

TEST_F(SpriteCanvasTest, aResizedViewportRebuildsVerticesOnTheNextDirtyDraw) {
  viewport(100, 100);
  auto sprite = canvas.create_sprite();
  sprite->set_rect({0, 0, 50, 50});
  sprite->draw();
  viewport(200, 200);
  // The test marks the sprite dirty itself, because a clean sprite redraws from the vertex data it
  // has.
  sprite->mark_dirty();
  sprite->draw();
  // The sprite touches the origin, so this also fixes the direction of y: y = 0 maps to -1, the
  // bottom, and y = 50 of 200 maps to -0.5.
  expectFloats(vertices(*sprite), {-1, -1, -0.5f, -1, -1, -0.5f, -0.5f, -0.5f});
}

using SpriteCanvasDeathTest = SpriteCanvasTest;

// EXPECT_DEATH runs its statement in a child process, so names erased from the recording GL in one
// block are still present for the next. GoogleTest runs suites whose names end in DeathTest before
// the others.
TEST_F(SpriteCanvasDeathTest, programmingErrorsStopWithTheirMessages) {
  // The sprite has no rectangle, so the scaling mode is checked even for a sprite too empty to be
  // drawn.
  EXPECT_DEATH(
      {
        auto sprite = canvas.create_sprite();
        sprite->set_style(Image{texture(1, 4, 4), std::nullopt, ImageScaling::Fill});
        sprite->draw();
      },
      "dorvu_gl3 SpriteManager: Haven't implemented this image scaling mode yet.");
  EXPECT_DEATH(
      {
        auto sprite = canvas.create_sprite();
        sprite->set_style(Gradient{});
        sprite->draw();
      },
      "dorvu_gl3 SpriteManager: Haven't implemented this Fill Style yet.");
  EXPECT_DEATH(
      {
        gl->uniforms.erase("solidColor");
        auto sprite = canvas.create_sprite();
        sprite->set_rect({0, 0, 1, 1});
        sprite->draw();
      },
      "Solid Draw Mode shaders do not contain and use solidColor uniform");
  EXPECT_DEATH(
      {
        gl->attributes.erase("in_TexCoord");
        auto sprite = canvas.create_sprite();
        sprite->set_style(Image{texture(1, 4, 4), std::nullopt, ImageScaling::Stretch});
        sprite->draw();
      },
      "Image Draw Mode Shaders do not contain and use in_TexCoord attribute");
  // The message is matched as a regular expression, so its parentheses are escaped.
  EXPECT_DEATH(backend.borrow_mut()->images().get_size(9), "get_size\\(\\) called with non-existent image #9");
  EXPECT_DEATH(viewport(std::numeric_limits<double>::quiet_NaN(), 1), "viewport");
  // 3e9 exceeds 2147483647, the largest 32-bit int, and converting such a double to int is
  // undefined in C++. The backend has to stop before that, as it does for NaN above.
  EXPECT_DEATH(viewport(3e9, 1), "viewport");
}

TEST(SharedPtrDeathTest, aConflictingBorrowStops) {
  auto cell = SharedPtr<int>::make(3);
  {
    // Both borrows end with this block, so the death tests below start from a cell that nobody has
    // borrowed.
    auto a = cell.borrow();
    auto b = cell.borrow();
    EXPECT_EQ(*a + *b, 6) << "shared borrows may overlap";
  }
  // A mutable borrow excludes any other for as long as it lives. The next check takes the two in
  // the opposite order and expects a different message.
  EXPECT_DEATH(
      {
        auto a = cell.borrow_mut();
        auto b = cell.borrow();
      },
      "already mutably borrowed");
  EXPECT_DEATH(
      {
        auto a = cell.borrow();
        auto b = cell.borrow_mut();
      },
      "already borrowed");
}

}  // namespace
