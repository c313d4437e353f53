// The output effects on small pictures against values worked by hand from their masks, and the
// LCD look installed on the renderer only with the `output_effects` feature on.
#include <QImage>

#include "app/modules/filters/VexelFilterOutputCRT.h"
#include "app/modules/filters/VexelFilterOutputLCD.h"
#include "app/modules/filters/VexelFilterOutputLEDWall.h"
#include "app/modules/filters/VexelFilterOutputLEDWallAlt.h"
#include "app/modules/filters/VexelOutputEffects.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRack.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXScaler.h"
#include "tests/app/modules/filters/FilterTestSupport.h"

namespace {

struct Expected {
  int x, y;  // output pixel, y from the bottom row
  std::array<double, 3> rgb;
};

}  // namespace

class OutputEffectsTest : public FilterTest {
 protected:
  // Runs `effect` as the renderer does: over `input`, at a custom output size.
  Floats runEffect(const std::shared_ptr<HZXFilterOutput>& effect, const std::shared_ptr<KXDrawable>& input, KXSize size) {
    effect->setInput(input);
    effect->setScaler(std::make_shared<KXScalerFill>());
    effect->setCustomOutputSize(size);
    effect->setUsesCustomOutputSize(true);
    return draw(effect);
  }
  void check(const Floats& out, const std::vector<Expected>& expected, const std::string& what) {
    for (const auto& e : expected) {
      expectRgb(out.at(e.x, e.y), e.rgb[0], e.rgb[1], e.rgb[2], kHalf,
                what + " at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")");
    }
  }
};

TEST_F(OutputEffectsTest, everyEffectAnswersIsOutputEffectAndHasOnlyItsInput) {
  const std::vector<std::shared_ptr<HZXFilterOutput>> effects = {
      make<VexelFilterOutputLCD>(), make<VexelFilterOutputCRT>(), make<VexelFilterOutputLEDWall>(),
      make<VexelFilterOutputLEDWallAlt>()};
  for (const auto& effect : effects) {
    EXPECT_TRUE(effect->isOutputEffect()) << effect->className();
    EXPECT_EQ(effect->inputNames(), std::vector<std::string>{"input"}) << effect->className();
    EXPECT_TRUE(effect->controlNames().empty()) << effect->className();
    EXPECT_FALSE(effect->automaticallyCreatesContextDimensionsUniform()) << effect->className();
  }
}

TEST_F(OutputEffectsTest, lcdMasksColumnsAndDarkensTheFirstLineOfEachBlock) {
  context->setDimensions(KXSize{12, 8});
  // Grey 0.5: 1.55 * 0.5 = 0.775 in the column's own channel, half that in the others; lines
  // 0, 4, ... (from the bottom) a further 0.95.
  check(runEffect(make<VexelFilterOutputLCD>(), flat(0.5, 0.5, 0.5), KXSize{12, 8}),
        {{0, 1, {0.775, 0.3875, 0.3875}},
         {1, 2, {0.3875, 0.3875, 0.775}},
         {2, 3, {0.3875, 0.775, 0.3875}},
         {3, 1, {0.775, 0.3875, 0.3875}},
         {0, 0, {0.73625, 0.368125, 0.368125}},
         {5, 4, {0.368125, 0.73625, 0.368125}}},
        "grey 0.5");
  // White keeps 1.55 in the intermediate picture.
  check(runEffect(make<VexelFilterOutputLCD>(), flat(1, 1, 1), KXSize{12, 8}), {{9, 6, {1.55, 0.775, 0.775}}},
        "white");
}

TEST_F(OutputEffectsTest, lcdShowsOneSampleFromEachBlocksCorner) {
  context->setDimensions(KXSize{12, 8});
  auto position = make<PositionPicture>();
  position->setControl("blue", 0.4);
  // Sizes equal: the sample of a block is the input at its corner t = p - mod(p, (3, 4)), which a
  // position picture answers as t / (12, 8).
  check(runEffect(make<VexelFilterOutputLCD>(), position, KXSize{12, 8}),
        {// t = (3, 4): (0.25, 0.5, 0.4); column 4 blue, column 5 green.
         {4, 5, {1.55 * 0.125, 1.55 * 0.25, 1.55 * 0.4}},
         {5, 6, {1.55 * 0.125, 1.55 * 0.5, 1.55 * 0.2}},
         // t = (6, 4): (0.5, 0.5, 0.4); column 6 red, first line of its block.
         {6, 4, {1.4725 * 0.5, 1.4725 * 0.25, 1.4725 * 0.2}}},
        "position picture");
}

TEST_F(OutputEffectsTest, crtStripesRedBlueGreenOverTheInput) {
  check(runEffect(make<VexelFilterOutputCRT>(), flat(1, 1, 1), KXSize{8, 8}),
        {{0, 0, {1.3, 0.78, 0.78}}, {1, 0, {0.78, 0.78, 1.3}}, {2, 5, {0.78, 1.3, 0.78}}, {6, 7, {1.3, 0.78, 0.78}}},
        "white");
  auto position = make<PositionPicture>();
  position->setControl("blue", 0.5);
  // No blocking: each pixel shows its own input pixel, (x + 0.5) / 8 and (y + 0.5) / 8.
  check(runEffect(make<VexelFilterOutputCRT>(), position, KXSize{8, 8}),
        {{3, 2, {1.3 * 0.4375, 0.78 * 0.3125, 0.78 * 0.5}}, {4, 6, {0.78 * 0.5625, 0.78 * 0.8125, 1.3 * 0.5}}},
        "position picture");
}

TEST_F(OutputEffectsTest, ledWallLightsDiscsWithAGlowAroundThem) {
  context->setDimensions(KXSize{32, 32});
  // Pixel (12, 12) lies 0.64 from its cell's centre (12.05, 12.05): inside the disc, full glow,
  // min(1, 1 + glow) = 1. Pixel (19, 12) lies 7.46 away: past the radius 7.23, the glow only:
  // glow = luma * 0.5 * (1 - smoothstep(6.416625, 10.4835, 7.4636)) = luma * 0.5 * 0.835296.
  // Pixel (0, 0) lies 16.3 away: dark.
  check(runEffect(make<VexelFilterOutputLEDWall>(), flat(1, 1, 1), KXSize{32, 32}),
        {{12, 12, {1.2, 1.2, 1.2}}, {19, 12, {0.501178, 0.501178, 0.501178}}, {0, 0, {0, 0, 0}}}, "white");
  check(runEffect(make<VexelFilterOutputLEDWall>(), flat(0.5, 0.5, 0.5), KXSize{32, 32}),
        {{12, 12, {0.6, 0.6, 0.6}}, {19, 12, {0.125294, 0.125294, 0.125294}}}, "grey 0.5");
  check(runEffect(make<VexelFilterOutputLEDWall>(), flat(0, 0, 0), KXSize{32, 32}), {{12, 12, {0, 0, 0}}}, "black");
}

TEST_F(OutputEffectsTest, ledWallAltOffsetsOddRowsByHalfACell) {
  context->setDimensions(KXSize{48, 48});
  // Pixel (0, 36) is on row 1: shifted by 12.05 it lies 0.61 from a centre and is lit. On the square
  // wall the same pixel lies 11.56 from its centre, beyond the glow: dark.
  check(runEffect(make<VexelFilterOutputLEDWallAlt>(), flat(1, 1, 1), KXSize{48, 48}),
        {{0, 36, {1.2, 1.2, 1.2}}, {12, 12, {1.2, 1.2, 1.2}}}, "offset wall, white");
  check(runEffect(make<VexelFilterOutputLEDWall>(), flat(1, 1, 1), KXSize{48, 48}), {{0, 36, {0, 0, 0}}},
        "square wall, white");
  // Row 0, pixel (22, 12): 10.4597 from the centre, past the radius 9.64; the glow fades between
  // 8.5555 and 13.978: t = 0.351164, 0.5 * (1 - t * t * (3 - 2t)) * 1.2 = 0.429996.
  check(runEffect(make<VexelFilterOutputLEDWallAlt>(), flat(1, 1, 1), KXSize{48, 48}),
        {{22, 12, {0.429996, 0.429996, 0.429996}}}, "offset wall glow");
}

namespace {

class WhiteRack : public HZXRendererRack {
 public:
  void updateCore() override {}
  void updateForDraw(double) override {}
  std::shared_ptr<KXDrawable> finalOutput() const override { return KXColor::whiteColor(); }
  void rendererDimensionsChanged(double, double) override {}
};

}  // namespace

TEST(OutputEffectsInstall, theLcdLookBecomesTheRendererOutputOnlyWithTheFeatureOn) {
  auto queue = QRVNDispatch::dispatchWithSerialQueue("Render");
  auto renderer = HZXRenderer::create(queue);
  ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
  auto rack = std::make_shared<WhiteRack>();
  renderer->setRack(rack);

  feature_set_output_effects(0);
  const auto before = renderer->outputFilter();
  EXPECT_FALSE(VexelOutputEffects::installOnRenderer(*renderer));
  EXPECT_EQ(renderer->outputFilter(), before) << "with the feature off the renderer keeps its output filter";

  feature_set_output_effects(1);
  const auto installed = VexelOutputEffects::installOnRenderer(*renderer);
  feature_set_output_effects(0);
  ASSERT_TRUE(installed);
  EXPECT_TRUE(std::dynamic_pointer_cast<VexelFilterOutputLCD>(renderer->outputFilter()));
  EXPECT_EQ(installed->context(), renderer->kestrixContext());
  EXPECT_TRUE(std::dynamic_pointer_cast<KXScalerFill>(installed->scaler()));

  // Output size equal to the rendering size: the effect still runs. The screen image is 8 bits, so
  // 1.55 shows as full red; row 479 (the top line) has the row term 1, row 476 the darker 0.95.
  queue->dispatchSyncToQueue([&] { renderer->runOneFrameAt(0.0, 1.0 / 60.0); });
  QImage output;
  renderer->captureOutputFrameAndPerformBlock([&](const QImage& image) { output = image; });
  ASSERT_EQ(output.size(), QSize(640, 480));
  EXPECT_EQ(qRed(output.pixel(0, 0)), 255);
  EXPECT_NEAR(qGreen(output.pixel(0, 0)), 0.775 * 255, 1.5);
  EXPECT_NEAR(qBlue(output.pixel(1, 0)), 255, 1.5);
  EXPECT_NEAR(qGreen(output.pixel(1, 0)), 0.775 * 255, 1.5);
  EXPECT_NEAR(qGreen(output.pixel(0, 3)), 0.775 * 0.95 * 255, 1.5);
  renderer->stop();
}
