// The oscillator's filters on tiny pictures against values worked by hand from their formulas:
// the raster ramp, the shaper, the two colorizers and the keyer; and the oscillator's chain of
// them drawn fused and unfused.
#include <algorithm>
#include <cmath>

#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterColorizerHueMod.h"
#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "app/modules/filters/VexelFilterKeyer.h"
#include "app/modules/filters/VexelFilterOscillator.h"
#include "app/modules/filters/VexelFilterShaper.h"
#include "engine/render/HZXFilterComponentSeparator.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFusion.h"
#include "tests/app/modules/filters/FilterTestSupport.h"

namespace {

// One pixel and the grey value expected there in all three channels.
struct PixelValue {
  // In the 4 x 2 picture y = 1 is therefore the top row, where the ramp starts.
  int x, y;  // y from the bottom row
  double value;
};

}  // namespace

// Adds nothing to the base fixture but a suite name. Each test starts with a fresh 8 x 8 context
// and resizes it where the formula depends on the size.
class OscillatorFiltersTest : public FilterTest {};

// The ramp draws 1 - fract(phase), so it falls as the raster advances, and the expected values are
// worked out that way round.
TEST_F(OscillatorFiltersTest, rampRunsAlongTheRasterFromTheTopLeft) {
  // 4 x 2 pixels: a line is 1/2 of the frame, a pixel 1/8. Pixel centres at half pixels, y up.
  context->setDimensions(KXSize{4, 2});
  struct Case {
    const char* what;
    double phaseOffset, frequency, oldFrequency, sync;
    std::vector<PixelValue> pixels;
  };
  // Traced for "one cycle" at (2, 1): the row's centre is half a line down, 0.5 / 2 = 0.25, and
  // the pixel's centre is 2.5 / 8 = 0.3125 along. With the offset the phase is 0.1 + 0.25 + 0.3125
  // = 0.6625, drawn as 0.3375. At (3, 0) the phase is 0.1 + 0.75 + 0.4375 = 1.2875, which wraps to
  // 0.2875 and is drawn as 0.7125.
  const Case cases[] = {
      // One cycle per frame: phase = 0.1 + line + pixel.
      {"one cycle", 0.1, 60, 60, 0, {{0, 1, 0.5875}, {2, 1, 0.3375}, {3, 0, 0.7125}}},
      // Frequency blended from 60 at the top-left to 120 past the bottom-right:
      // (0, 1): f = 60 + 60 * 0.3125, 1.3125 cycles, phase 0.1 + 0.3125 * 1.3125.
      // (3, 0): f = 60 + 60 * 1.1875, 2.1875 cycles, phase 0.1 + 1.1875 * 2.1875 = 2.6977.
      {"blended frequency", 0.1, 120, 60, 0, {{0, 1, 0.48984375}, {3, 0, 0.30234375}}},
      // Line sync: only the position within the line counts, so both rows agree.
      {"sync 2", 0.1, 60, 60, 2, {{1, 0, 0.7125}, {1, 1, 0.7125}, {3, 0, 0.4625}, {3, 1, 0.4625}}},
      // Halfway to vertical sync: the position turned 45 degrees clockwise about (0, 2).
      // (0, 1): d = (0.5, -0.5) turns to (0, -0.7071), line 0.35355, phase 0.45355.
      // (3, 0): d = (3.5, -1.5) turns to (1.4142, -3.5355), line 1.76777, pixel 0.17678.
      {"sync 1.5", 0.1, 60, 60, 1.5, {{0, 1, 0.546447}, {3, 0, 0.955456}}},
      // Exactly 1 is not inside (1, 2): no turn.
      {"sync 1", 0.1, 60, 60, 1, {{0, 1, 0.5875}, {3, 0, 0.7125}}},
  };
  for (const auto& c : cases) {
    auto ramp = make<VexelFilterOscillator>();
    ramp->setPhaseOffset(c.phaseOffset);
    // Cycles per frame are frequency times frame time: 60 gives one cycle and 120 gives two.
    ramp->setFrameTime(1.0 / 60.0);
    ramp->setFrequency(c.frequency);
    // The blend starts from the old frequency, so setting both to the same value keeps the cycle
    // length constant over the frame.
    ramp->setOldFrequency(c.oldFrequency);
    ramp->setSync(c.sync);
    const auto out = draw(ramp);
    // A ramp without a working program stops the test here, before its pixels are reported as
    // wrong values.
    ASSERT_TRUE(ramp->hasWorkingProgram()) << c.what;
    for (const auto& p : c.pixels) {
      const std::string what = std::string(c.what) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
      expectRgb(out.at(p.x, p.y), p.value, p.value, p.value, kHalf, what);
    }
  }
}

// The offset must come back at both ends of the frame, which holds only if line and pixel steps
// add up to one whole cycle.
TEST_F(OscillatorFiltersTest, rampWithOneCycleReturnsToItsStartAtTheBottomRight) {
  context->setDimensions(KXSize{64, 48});
  auto ramp = make<VexelFilterOscillator>();
  ramp->setPhaseOffset(0.3);
  ramp->setFrameTime(1.0 / 60.0);
  ramp->setFrequency(60);
  ramp->setOldFrequency(60);
  const auto out = draw(ramp);
  // The tolerance covers the half line before the first pixel's centre: 0.5 / 48 + 0.5 / 3072 is
  // about 0.0106, so the exact value is 0.6894. At the bottom-right the position is about 1.0103,
  // which wraps to nearly the same value.
  EXPECT_NEAR(out.at(0, 47).r, 1.0 - 0.3, 0.02) << "top-left: just after the offset";
  EXPECT_NEAR(out.at(63, 0).r, 1.0 - 0.3, 0.02) << "bottom-right: one cycle later";
}

// Half of sawTri is the place of the peak: 1 puts it at 0.5, a triangle, and 0 puts it at the
// start, a falling saw. triSin then blends from that shape to a sine which is 0 at phase 0 and 1
// at phase 0.5.
TEST_F(OscillatorFiltersTest, shaperTurnsThePhaseIntoSkewedTrianglesAndSines) {
  struct Case {
    const char* what;
    double in;  // red of the ramp; the phase is 1 - in
    std::array<double, 3> mod;
    double sawTri, triSin, modAmount;
    double expected;
  };
  // The modulation offset is (2 * brightest - 1) * amount, so a brightest channel of 0.5 leaves
  // the phase alone. For "half saw half sine" the phase is 0.25: the saw gives 0.75, the sine 0.5,
  // and their mean is 0.625.
  const Case cases[] = {
      {"triangle rising at 0.25", 0.75, {0, 0, 0}, 1, 0, 0, 0.5},
      {"triangle peak at 0.5", 0.5, {0, 0, 0}, 1, 0, 0, 1.0},
      {"triangle falling at 0.75", 0.25, {0, 0, 0}, 1, 0, 0, 0.5},
      {"skew 0.25 rising at 0.125", 0.875, {0, 0, 0}, 0.5, 0, 0, 0.5},
      {"skew 0.25 falling at 0.625: 1 + 1/3 - 0.625/0.75", 0.375, {0, 0, 0}, 0.5, 0, 0, 0.5},
      {"saw at 0.75 is 1 - phase", 0.25, {0, 0, 0}, 0, 0, 0, 0.25},
      {"sine peak at 0.5", 0.5, {0, 0, 0}, 0, 1, 0, 0.9999999},
      {"sine floor at 0", 1.0, {0, 0, 0}, 0, 1, 0, 0.0000001},
      {"half saw half sine at 0.25", 0.75, {0, 0, 0}, 0, 0.5, 0, 0.625},
      // Brightest channel 0.75: pm = 0.5 * 0.5, phase 0.5 + 0.25.
      {"phase modulation forward", 0.5, {0.75, 0.2, 0.1}, 0, 0, 0.5, 0.25},
      // Black: pm = -0.3, phase 0.75 - 0.3.
      {"phase modulation backward", 0.25, {0, 0, 0}, 0, 0, 0.3, 0.55},
      // White: pm = +0.5, phase 1.25 wraps to 0.25.
      {"phase modulation wraps", 0.25, {1, 1, 1}, 1, 0, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    auto shaper = make<VexelFilterShaper>();
    shaper->setInput(flat(c.in, c.in, c.in));
    shaper->setInputPhaseMod(flat(c.mod[0], c.mod[1], c.mod[2]));
    shaper->setSawTriFactor(c.sawTri);
    shaper->setTriSinFactor(c.triSin);
    shaper->setPhaseModAmount(c.modAmount);
    // Both inputs are flat, so any one pixel stands for the whole picture.
    expectRgb(draw(shaper).at(3, 5), c.expected, c.expected, c.expected, kHalf, c.what);
  }
}

// Blue is the telling channel: 0.9 * 1.5 = 1.35 survives only if neither the kernel nor the stored
// picture clamps at 1.
TEST_F(OscillatorFiltersTest, colorizerMultipliesEachChannelAndKeepsValuesAboveOne) {
  auto colorizer = make<VexelFilterColorizer>();
  colorizer->setInput(flat(0.5, 0.8, 0.9));
  colorizer->setRFactor(2.0);
  colorizer->setGFactor(0.5);
  colorizer->setBFactor(1.5);
  expectRgb(draw(colorizer).at(1, 1), 1.0, 0.4, 1.35, kHalf, "factors (2, 0.5, 1.5)");
}

// The brightest channel of the input sets the brightness, while its own hue is dropped. Saturation
// blends from white to the pure hue before the two are multiplied.
TEST_F(OscillatorFiltersTest, hueColorizerColoursTheBrightestChannel) {
  struct Case {
    const char* what;
    std::array<double, 3> in, mod;
    double hue, saturation, modAmount;
    std::array<double, 3> expected;
  };
  const double third = 1.0 / 3.0;
  // The hue offset is the modulation's brightest channel times the amount, without the shaper's
  // centring on 0.5. In the last case it is 0.5 * 1, so hue 0.5 becomes 1.0, the same as 0.
  const Case cases[] = {
      {"no saturation: grey of the brightest channel", {0.2, 0.6, 0.4}, {0, 0, 0}, 0.7, 0, 0, {0.6, 0.6, 0.6}},
      {"hue 1/3 on white is green", {1, 1, 1}, {0, 0, 0}, third, 1, 0, {0, 1, 0}},
      {"hue 0 is red", {0.5, 0.5, 0.5}, {0, 0, 0}, 0, 1, 0, {0.5, 0, 0}},
      {"hue 2/3 is blue", {0.8, 0.1, 0.3}, {0, 0, 0}, 2 * third, 1, 0, {0, 0, 0.8}},
      {"hue 1/6 is yellow", {1, 1, 1}, {0, 0, 0}, 1.0 / 6.0, 1, 0, {1, 1, 0}},
      {"half saturation", {1, 1, 1}, {0, 0, 0}, 0, 0.5, 0, {1, 0.5, 0.5}},
      // Cyan turned by 0.5 * 1 wraps round to red.
      {"modulation turns the hue and wraps", {0.5, 0.5, 0.5}, {0.1, 0.5, 0.2}, 0.5, 1, 1, {0.5, 0, 0}},
  };
  for (const auto& c : cases) {
    auto colorizer = make<VexelFilterColorizerHueMod>();
    colorizer->setInput(flat(c.in[0], c.in[1], c.in[2]));
    colorizer->setInputHueMod(flat(c.mod[0], c.mod[1], c.mod[2]));
    colorizer->setHue(c.hue);
    colorizer->setSaturation(c.saturation);
    colorizer->setHueModAmount(c.modAmount);
    expectRgb(draw(colorizer).at(6, 2), c.expected[0], c.expected[1], c.expected[2], kHalf, c.what);
  }
}

// The window is 0.5 wide and its middle lies at 1.45 * centre - 0.225. At centre 0 or 1 it has
// therefore slid almost out of the signal's range, with 0.025 left inside.
TEST_F(OscillatorFiltersTest, keyerPassesTheWindowAroundItsCentre) {
  struct Case {
    const char* what;
    double in, center, mod, modAmount;
    double expected;
  };
  // The modulation moves the signal and not the window, by -(2 * brightest - 1) * amount. "Shift
  // takes 0.3 out" gives 0.3 - 0.1 = 0.2, below 0.25.
  const Case cases[] = {
      {"centre 0.5, 0.3 inside [0.25, 0.75]", 0.3, 0.5, 0, 0, 1},
      {"centre 0.5, 0.7 inside", 0.7, 0.5, 0, 0, 1},
      {"centre 0.5, 0.2 below", 0.2, 0.5, 0, 0, 0},
      {"centre 0.5, 0.8 above", 0.8, 0.5, 0, 0, 0},
      {"centre 0: window [-0.475, 0.025]", 0.01, 0, 0, 0, 1},
      {"centre 0: 0.1 outside", 0.1, 0, 0, 0, 0},
      {"centre 1: window [0.975, 1.475]", 0.99, 1, 0, 0, 1},
      {"centre 1: 0.9 outside", 0.9, 1, 0, 0, 0},
      // White modulation, amount 0.1: the signal moves down by 0.1.
      {"shift brings 0.8 in", 0.8, 0.5, 1, 0.1, 1},
      {"shift takes 0.3 out", 0.3, 0.5, 1, 0.1, 0},
      // Black modulation, amount 0.4: the signal moves up by 0.4 and wraps, 0.9 to 0.3.
      {"shift wraps", 0.9, 0.5, 0, 0.4, 1},
  };
  for (const auto& c : cases) {
    auto keyer = make<VexelFilterKeyer>();
    keyer->setInput(flat(c.in, 0, 0));
    keyer->setWidthMod(flat(c.mod, c.mod, c.mod));
    keyer->setCenter(c.center);
    keyer->setWidthModAmount(c.modAmount);
    // The keyer gives plain 0 or 1, both exact in a half float, so the tolerance can be far
    // tighter than kHalf.
    expectRgb(draw(keyer).at(0, 7), c.expected, c.expected, c.expected, 1e-6, c.what);
  }
}

TEST_F(OscillatorFiltersTest, eachFilterNamesItsInputsAndControlsAndIsPointwise) {
  using Names = std::vector<std::string>;
  // The lists are compared as vectors, so the order of the names counts too.
  struct Case {
    std::shared_ptr<KXFilter> filter;
    Names inputs, controls;
  };
  const Case cases[] = {
      {make<VexelFilterOscillator>(), {}, {"phaseOffset", "frameTime", "frequency", "oldFrequency", "sync", "syncCos", "syncSin"}},
      {make<VexelFilterShaper>(), {"input", "inputPhaseMod"}, {"sawTriFactor", "triSinFactor", "phaseModAmount"}},
      {make<VexelFilterColorizer>(), {"input"}, {"rFactor", "gFactor", "bFactor"}},
      {make<VexelFilterColorizerHueMod>(), {"input", "inputHueMod"}, {"hue", "saturation", "hueModAmount"}},
      {make<VexelFilterKeyer>(), {"input", "widthMod"}, {"center", "widthModAmount"}},
  };
  // Nothing is connected or drawn here; a freshly made filter must already answer all three
  // questions.
  for (const auto& c : cases) {
    EXPECT_EQ(c.filter->inputNames(), c.inputs);
    EXPECT_EQ(c.filter->controlNames(), c.controls);
    EXPECT_TRUE(c.filter->isPointwise()) << "reads its inputs only at the pixel, so chains fuse";
  }
  // The ramp's line and pixel steps follow from the picture's size, so its kernel needs that
  // uniform.
  EXPECT_TRUE(make<VexelFilterOscillator>()->automaticallyCreatesContextDimensionsUniform());
}

TEST_F(OscillatorFiltersTest, oscillatorChainsAgreeFusedAndUnfusedWithin1Of255) {
  context->setDimensions(KXSize{40, 24});
  auto ramp = make<VexelFilterOscillator>();
  ramp->setFrameTime(1.0 / 60.0);
  ramp->setFrequency(170);
  ramp->setOldFrequency(150);
  ramp->setPhaseOffset(0.27);
  auto modulation = make<PositionPicture>();
  modulation->setControl("blue", 0.4);

  // The ramp and the modulation picture are each read in several places: the ramp feeds this
  // shaper, turns the hue colorizer and modulates the camera's shaper, while the modulation
  // picture feeds this shaper, the keyer and the splitter. A fused program has to handle such
  // shared inputs as well as a straight chain.
  auto shaper = make<VexelFilterShaper>();
  shaper->setInput(ramp);
  shaper->setInputPhaseMod(modulation);
  shaper->setSawTriFactor(0.6);
  shaper->setTriSinFactor(0.35);
  shaper->setPhaseModAmount(0.2);
  auto keyer = make<VexelFilterKeyer>();
  keyer->setInput(shaper);
  keyer->setWidthMod(modulation);
  keyer->setCenter(0.4);
  keyer->setWidthModAmount(0.3);
  auto hue = make<VexelFilterColorizerHueMod>();
  hue->setInput(shaper);
  hue->setInputHueMod(ramp);
  hue->setHue(0.2);
  hue->setSaturation(0.8);
  hue->setHueModAmount(0.5);
  auto tint = make<VexelFilterColorizer>();
  tint->setInput(hue);
  tint->setRFactor(1.2);
  tint->setGFactor(0.7);
  tint->setBFactor(0.9);

  // The keyer is a step: where its input lies on the window's edge, one rounding step of the
  // shaper's value (half floats) may key it either way. Those pixels are told apart by the shaper's
  // own value; every other pixel agrees within 1/255.
  auto onKeyerEdge = [&](const Floats& shaped, const Floats& mod, size_t i) {
    // Repeats the keyer's sums on the CPU. The 0.3 here and the 0.4 below are the keyer's width
    // modulation amount and centre set above, and must change with them.
    const double m = std::max({mod.rgba[i], mod.rgba[i + 1], mod.rgba[i + 2]});
    const double shift = (2 * m - 1) * 0.3;
    double t = std::fmod(std::clamp(double(shaped.rgba[i]), 1e-7, 0.9999999) - shift, 1.0);
    // fmod keeps the sign of its first argument. A shaped value of 0.1 with a shift of 0.24 gives
    // -0.14, which has to become 0.86 to match the wrapped signal.
    if (t < 0) t += 1;
    // With centre 0.4 the window runs from 0.105 to 0.605.
    const double lower = 0.4 * 1.45 - 0.225 - 0.25, upper = 0.4 * 1.45 - 0.225 + 0.25;
    return std::fabs(t - lower) < 2e-3 || std::fabs(t - upper) < 2e-3;
  };
  // The splitter's red channel standing in for a camera image, shaped and tinted.
  auto red = make<HZXFilterComponentSeparator>();
  red->setInput(modulation);
  red->setRFactor(1);
  red->setGFactor(0);
  red->setBFactor(0);
  auto cameraShaper = make<VexelFilterShaper>();
  cameraShaper->setInput(red);
  cameraShaper->setInputPhaseMod(ramp);
  cameraShaper->setSawTriFactor(0.3);
  cameraShaper->setTriSinFactor(0.8);
  cameraShaper->setPhaseModAmount(0.4);
  auto cameraTint = make<VexelFilterColorizer>();
  cameraTint->setInput(cameraShaper);
  cameraTint->setRFactor(0.9);
  cameraTint->setGFactor(1.1);
  cameraTint->setBFactor(0.6);

  // Each tail is the last filter of a chain; drawing it pulls in everything before it.
  const std::vector<std::pair<const char*, std::shared_ptr<KXFilter>>> tails = {
      {"ramp, shaper, keyer", keyer},
      {"ramp, shaper, hue colorizer, colorizer", tint},
      {"splitter, shaper, colorizer", cameraTint}};
  for (const auto& [what, tail] : tails) {
    for (int sync : {0, 2}) {
      // All three tails depend on the ramp, so this one setting changes each of them.
      ramp->setSync(sync);
      // The unfused draw comes first because a filter's first draw takes its own pass anyway.
      // Caching is off for both draws, so fusion is the only setting that differs between them.
      context->setFusionEnabled(false);
      context->setCachingEnabled(false);
      const auto unfused = draw(tail);
      // The keyer's two inputs are drawn at the same sync setting, for the edge check to look up
      // pixel by pixel.
      const auto shaped = draw(shaper);
      const auto mod = draw(modulation);
      context->setFusionEnabled(true);
      const uint64_t fusedBefore = context->fusedPassesDrawn();
      const auto fused = draw(tail);
      // Without this, a chain that quietly stayed unfused would be compared with itself and pass.
      EXPECT_GT(context->fusedPassesDrawn(), fusedBefore) << what << ": the chain did not fuse";
      float worst = 0;
      int edgePixels = 0;
      // Steps over whole pixels and leaves alpha out of the comparison.
      for (size_t i = 0; i < fused.rgba.size(); i += 4) {
        float diff = 0;
        for (size_t c = 0; c < 3; ++c) diff = std::max(diff, std::fabs(fused.rgba[i + c] - unfused.rgba[i + c]));
        // Only the keyer's chain gets this allowance, and only for a pixel that already differs
        // too much. Such a pixel has flipped between 0 and 1, so counting it in the worst
        // difference would always fail.
        if (diff > 1.0f / 255.0f && tail == keyer && onKeyerEdge(shaped, mod, i)) {
          ++edgePixels;
          continue;
        }
        worst = std::max(worst, diff);
      }
      EXPECT_LE(worst, 1.0f / 255.0f) << what << ", sync " << sync;
      // The picture has 40 * 24 = 960 pixels. The cap keeps the allowance from hiding a broad
      // mismatch.
      EXPECT_LE(edgePixels, 4) << what << ", sync " << sync << ": too many pixels on the keyer's edge";
    }
  }
}

// The oscillator's chain (ramp, shaper over a modulation picture, colorizer) folded by the kaleidoscope,
// at settings its fused program is specialised on (a sync mode, shaper and colorizer factors of 0 or
// 1, no modulation, no or whole divisions) and a few that stay uniforms: the specialised program draws
// the general one's picture within 1/255.
TEST_F(OscillatorFiltersTest, specialisedProgramsDrawTheGeneralProgramsPicture) {
  context->setDimensions(KXSize{48, 32});
  // Each case is drawn only once with specialisation on, and that draw must already use baked
  // settings, so no waiting frames are allowed.
  context->setSpecialisationHoldFrames(0);
  struct Case {
    const char* what;
    double sync, sawTri, triSin, phaseMod, r, g, b, count;
  };
  // In the last row only the blue factor is 0 or 1; the sync, the shaper's factors and the count
  // of 4.25 all stay uniforms. That one baked setting is enough for the check below to see a
  // specialised program.
  const Case cases[] = {
      {"as the factory rack ships", 1, 1, 0, 0, 1, 0, 0, 0},
      {"line sync and a sine", 2, 0, 1, 0, 0, 1, 1, 0},
      {"no sync, modulated, folded in four", 0, 1, 0, 1, 1, 1, 0, 4},
      {"halfway sync, a blend, one division", 1.5, 0.3, 0.6, 0, 1, 0.5, 0, 1},
      {"every factor 0", 0, 0, 0, 0, 0, 0, 1, 0},
      {"nothing to specialise but the colour", 1.25, 0.4, 0.7, 0.3, 0.9, 0.8, 1, 4.25},
  };
  auto ramp = make<VexelFilterOscillator>();
  ramp->setPhaseOffset(0.1);
  ramp->setFrameTime(1.0 / 60.0);
  ramp->setFrequency(150);
  ramp->setOldFrequency(150);
  auto shaper = make<VexelFilterShaper>();
  shaper->setInput(ramp);
  // The brightest channel is 0.7, so an amount of 1 moves the phase forward by 2 * 0.7 - 1 = 0.4,
  // and an amount of 0 makes this input irrelevant.
  shaper->setInputPhaseMod(flat(0.3, 0.7, 0.2));
  auto tint = make<VexelFilterColorizer>();
  tint->setInput(shaper);
  auto fold = make<VexelFilterKaleidoscope>();
  fold->setInput(tint);
  fold->setAngle(0.3);
  // The middle of the 48 x 32 picture, in pixels.
  fold->setCenter(24, 16);
  // Finds the fused program used most recently, or null if there is none. On equal frame numbers
  // the first one met is kept, so the two draws of a case must fall in different frames to be told
  // apart.
  auto lastProgram = [&] {
    const KXFusedProgram* last = nullptr;
    for (const auto& [hash, fused] : context->fusedPrograms()) {
      if (!last || fused->lastUsedFrame > last->lastUsedFrame) last = fused.get();
    }
    return last;
  };
  draw(fold);  // first draws take the filters' own passes
  context->flush();
  // The same four filters serve every case, so each value of the case has to be set again; one
  // left out would carry over from the case before.
  for (const auto& c : cases) {
    ramp->setSync(c.sync);
    shaper->setSawTriFactor(c.sawTri);
    shaper->setTriSinFactor(c.triSin);
    shaper->setPhaseModAmount(c.phaseMod);
    tint->setRFactor(c.r);
    tint->setGFactor(c.g);
    tint->setBFactor(c.b);
    fold->setCount(c.count);
    // Both arrays are indexed by the bool of the loop: 0 holds the general program's result, 1 the
    // specialised one's.
    Floats pictures[2];
    size_t baked[2] = {0, 0};
    for (const bool specialised : {false, true}) {
      context->setSpecialisationEnabled(specialised);
      // No filter setting changes between the two draws, only the context's. The fold is therefore
      // marked by hand, as a picture kept from the first draw would make the comparison
      // meaningless.
      fold->setNeedsRedraw(true);
      const uint64_t fusedBefore = context->fusedPassesDrawn();
      pictures[specialised] = draw(fold);
      context->flush();
      // The count must rise by exactly one, so the chain is neither split over several fused
      // passes nor left unfused.
      EXPECT_EQ(context->fusedPassesDrawn() - fusedBefore, 1u) << c.what << ": one pass";
      ASSERT_TRUE(lastProgram()) << c.what;
      // Read right after the draw, while the latest program is still the one that drew this
      // picture.
      baked[specialised] = lastProgram()->bakedSettings;
    }
    EXPECT_EQ(baked[0], 0u) << c.what << ": the general program";
    // Together with the check above, this proves that two different programs were compared.
    EXPECT_GT(baked[1], 0u) << c.what << ": a specialised program";
    float worst = 0;
    // Runs over every float, so alpha has to agree here as well.
    for (size_t i = 0; i < pictures[0].rgba.size(); ++i) worst = std::max(worst, std::fabs(pictures[0].rgba[i] - pictures[1].rgba[i]));
    EXPECT_LE(worst, 1.0f / 255.0f) << c.what;
  }
}
