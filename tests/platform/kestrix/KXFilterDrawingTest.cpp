// What a filter draws: kernels with inputs, controls and uniforms; the input-coordinate map of a
// scaler; caching; kernels that fail; the texture adapter's orientation; colours and accumulators.
#include <mutex>

#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXImageAccumulator.h"
#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXScaler.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {

// Taken by captureLog for each append. The test body clears and searches g_log directly, before a
// draw starts and after read() has returned.
std::mutex g_logMutex;
std::string g_log;
// A plain function with no captures, so it can only report through the globals. It drops the
// level, and the newline after each message keeps a search from matching across two of them.
void captureLog(KXLogLevel, std::string_view message) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log += std::string(message) + "\n";
}

// Reads the input at the pixel being drawn, so the output shows exactly what a filter sees of its
// input; alpha is left out.
const char* kCopyKernel = "void main() { kx_output = texture(kx_input, kx_location).rgb; }\n";

}  // namespace

TEST_F(KestrixTest, kernelWithInputsControlsAndVectorWritesExpectedPixels) {
  auto filter = makeFilter(context,
                           "void main() {\n"
                           "  vec3 a = texture(kx_inputA, kx_location).rgb;\n"
                           "  vec3 b = texture(kx_inputB, kx_location).rgb;\n"
                           "  kx_output = a * kx_gain + b * vec3(kx_offset, 0.0)\n"
                           "            + vec3(0.0, 0.0, kx_contextDimensions.x / 32.0);\n"
                           "}\n",
                           {"inputA", "inputB"}, {"gain"});
  // makeFilter received only input and control names, so the vector and the dimensions uniform
  // that the kernel also reads are declared here, before the first draw.
  filter->vectors = {"offset"};
  filter->contextDimensions = true;
  filter->setInput("inputA", KXColor::colorWithRed(0.5, 0.25, 0.0));
  filter->setInput("inputB", KXColor::whiteColor());
  filter->setControl("gain", 0.5);
  filter->setVector("offset", 0.25, 0.5);

  QImage out = read(filter);
  // ASSERT rather than EXPECT: a wrong size ends the test before the loops index pixels that may
  // not exist.
  ASSERT_EQ(out.width(), 8);
  ASSERT_EQ(out.height(), 4);
  // Each channel exercises a different term. Red is 0.5 * 0.5 + 1 * 0.25 = 0.5, green is 0.25 *
  // 0.5 + 1 * 0.5 = 0.625, and blue has only the width term, 8 / 32 = 0.25.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) expectNear(pixelAt(out, x, y), 0.5, 0.625, 0.25, 1, "combined pixel");
}

TEST_F(KestrixTest, locationIsThePixelCentreWithRowZeroAtTheBottom) {
  // On the 8x4 output the first pixel gives 0.5 / 8 = 0.0625 and 0.5 / 4 = 0.125. Corner-based
  // coordinates would give 0 there, and a flipped picture would give 0.875 in green.
  auto ramp = makeFilter(context, "void main() { kx_output = vec3(kx_location.x / 8.0, kx_location.y / 4.0, 0.0); }");
  QImage out = read(ramp);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      expectNear(pixelAt(out, x, y), (x + 0.5) / 8.0, (y + 0.5) / 4.0, 0.0, 1, "ramp at pixel centre");
}

TEST_F(KestrixTest, toInputCoordsMapsAFilledOutputOntoASmallerInput) {
  // A 640x480 picture of its own coordinates, filled into 1280x720.
  auto pattern = makeFilter(context, "void main() { kx_output = vec3(kx_location / vec2(640.0, 480.0), 0.0); }");
  // The size matches the divisors in the kernel, so red and green run from near 0 to near 1 across
  // the picture.
  pattern->setCustomOutputSize(KXSize{640, 480});
  pattern->setUsesCustomOutputSize(true);

  auto mapped = makeFilter(context,
                           "void main() {\n"
                           "  vec2 q = kx_toInputCoords(gl_FragCoord.xy);\n"
                           "  kx_output = vec3(q / vec2(640.0, 480.0), texture(kx_input, kx_location).r);\n"
                           "}\n",
                           {"input"});
  mapped->setInput("input", pattern);
  // Fill stretches each axis by its own factor, here 2 across and 1.5 up, so the whole input stays
  // visible and nothing is cropped.
  mapped->setScaler(std::make_shared<KXScalerFill>());
  mapped->setCustomOutputSize(KXSize{1280, 720});
  mapped->setUsesCustomOutputSize(true);

  QImage out = read(mapped);
  ASSERT_EQ(out.width(), 1280);
  ASSERT_EQ(out.height(), 720);
  // Two opposite corners, the middle and two lopsided points, so that a flipped or swapped axis
  // cannot pass unnoticed.
  const int points[][2] = {{0, 0}, {1279, 719}, {640, 360}, {100, 600}, {1000, 37}};
  for (const auto& p : points) {
    // For pixel 640 the input coordinate is 640.5 / 2 = 320.25, and 320.25 / 640 equals 640.5 /
    // 1280, so the scale factor cancels out.
    const double u = (p[0] + 0.5) / 1280.0;  // the input coordinate over the input width
    const double v = (p[1] + 0.5) / 720.0;
    // The third value is u again because blue holds the pattern's red, read at kx_location: plain
    // sampling has to land on the same input position as kx_toInputCoords.
    expectNear(pixelAt(out, p[0], p[1]), u, v, u, 1, "mapped coordinate at " + std::to_string(p[0]) + "," +
                                                         std::to_string(p[1]));
  }
}

TEST_F(KestrixTest, unchangedFilterAnswersItsCachedOutputWithoutDrawing) {
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(KXColor::whiteColor());
  fader->setControl(0.5);
  auto downstream = KXFilter::filterWithContext<KXFilterFader>(context);
  downstream->setInput(fader);
  downstream->setControl(1.0);
  // With fusion off each filter runs a pass of its own, which lets the two pass counts be checked
  // separately.
  context->setFusionEnabled(false);

  auto first = downstream->drawWithContext(*context);
  EXPECT_EQ(fader->passCount(), 1u);
  EXPECT_EQ(downstream->passCount(), 1u);

  auto second = downstream->drawWithContext(*context);
  EXPECT_EQ(second, first) << "an unchanged graph must answer the same image";
  EXPECT_EQ(fader->passCount(), 1u);
  EXPECT_EQ(downstream->passCount(), 1u);

  fader->setControl(0.5);  // the same value is no change
  downstream->drawWithContext(*context);
  EXPECT_EQ(downstream->passCount(), 1u);

  fader->setControl(0.25);  // an upstream change reaches the filters below it
  // White times 0.25 times 1.0 gives 0.25. The read is itself a draw and accounts for the one new
  // pass of each filter below.
  expectNear(pixelAt(read(downstream), 0, 0), 0.25, 0.25, 0.25, 1, "after the upstream change");
  EXPECT_EQ(fader->passCount(), 2u);
  EXPECT_EQ(downstream->passCount(), 2u);

  // The flag is set on the lower filter alone, so it draws again from the upper filter's cached
  // picture and the fader's count stays at 2.
  downstream->setNeedsRedraw(true);
  downstream->drawWithContext(*context);
  EXPECT_EQ(fader->passCount(), 2u);
  EXPECT_EQ(downstream->passCount(), 3u);

  context->setCachingEnabled(false);
  downstream->drawWithContext(*context);
  downstream->drawWithContext(*context);
  // Three passes so far plus one for each of the two uncached draws.
  EXPECT_EQ(downstream->passCount(), 5u) << "without caching every draw runs the kernel";
}

TEST_F(KestrixTest, kernelsThatFailToCompileOrLinkAreLoggedAndDrawNothing) {
  struct Case {
    const char* name;
    const char* kernel;
    const char* logged;
  };
  // The first kernel is malformed and stops at compilation. The second is valid GLSL up to the
  // link, because a prototype without a body compiles and only the linker misses the function.
  const Case cases[] = {
      {"syntax error", "void main() { kx_output = vec3(1.0) + ; }", "failed to compile"},
      {"undefined function", "vec3 missing(); void main() { kx_output = missing(); }", "failed to link"},
  };
  kxSetLogHandler(&captureLog);
  for (const auto& c : cases) {
    // Emptied for each case, so a message from the previous kernel cannot satisfy the search.
    g_log.clear();
    auto broken = makeFilter(context, c.kernel, {"input"});
    // White input makes the black result meaningful: an input passed through by mistake would show
    // as 1.0.
    broken->setInput("input", KXColor::whiteColor());
    QImage out = read(broken);
    EXPECT_FALSE(broken->hasWorkingProgram()) << c.name;
    EXPECT_NE(g_log.find(c.logged), std::string::npos) << c.name << ": " << g_log;
    // The fixed phrase alone is not enough; at least 41 further characters must be there to show
    // that the driver's explanation was logged too.
    EXPECT_GT(g_log.size(), std::string(c.logged).size() + 40) << c.name << ": the info log is missing: " << g_log;
    expectNear(pixelAt(out, 0, 0), 0, 0, 0, 0, std::string(c.name) + " draws black");
    // A filter reading the broken one still works.
    auto reader = KXFilter::filterWithContext<KXFilterFader>(context);
    reader->setInput(broken);
    // A factor of 1.0 hands on the broken filter's picture unchanged, so black here means the
    // reader really drew from it.
    reader->setControl(1.0);
    expectNear(pixelAt(read(reader), 0, 0), 0, 0, 0, 0, std::string(c.name) + " downstream");
  }
  // A filter cannot hold itself (the cycle would never be freed).
  g_log.clear();
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(fader);
  // The refused call leaves the input unset instead of keeping a reference to the filter.
  EXPECT_EQ(fader->input("input"), nullptr);
  EXPECT_NE(g_log.find("cannot be its own input"), std::string::npos) << g_log;
  // The handler stays installed between tests, so it is removed here; the checks above are EXPECTs
  // and do not return before this point.
  kxSetLogHandler(nullptr);
}

TEST_F(KestrixTest, textureAdapterKeepsOrientationAndTurnsFlippedFramesUpright) {
  // Memory row 0 red, row 1 blue.
  const std::vector<uint8_t> pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  KXGLuint texture = uploadTexture(*context, 2, 2, pixels);
  auto adapter = KXOpenGLTextureAdapter::adapterWithContext(context);
  // One output pixel per texel leaves nothing to interpolate, which is why the colours below are
  // compared with tolerance 0.
  context->setDimensions(KXSize{2, 2});

  struct Case {
    bool flipped;
    // The colour expected in row 0 of the output, the bottom row.
    Rgb bottom;
    Rgb top;
  };
  // Unflipped, memory row 0 is the bottom row and shows red; flipped, the rows change places and
  // blue is at the bottom.
  for (const Case c : {Case{false, {255, 0, 0}, {0, 0, 255}}, Case{true, {0, 0, 255}, {255, 0, 0}}}) {
    auto image = adapter->convertTexture(texture, KXSize{2, 2}, c.flipped);
    auto copy = makeFilter(context, kCopyKernel, {"input"});
    copy->setInput("input", image);
    QImage viaFilter = read(copy);
    // Reads the adapter's image without a filter in between, so both routes must agree on which
    // way is up.
    QImage direct = imageWithKXImage(*context, image);
    for (const QImage& out : {viaFilter, direct}) {
      const std::string what = c.flipped ? "flipped" : "upright";
      expectNear(pixelAt(out, 0, 0), c.bottom.r / 255.0, c.bottom.g / 255.0, c.bottom.b / 255.0, 0, what + " bottom");
      expectNear(pixelAt(out, 1, 1), c.top.r / 255.0, c.top.g / 255.0, c.top.b / 255.0, 0, what + " top");
    }
  }
  deleteTexture(*context, texture);
}

TEST_F(KestrixTest, accumulatorKeepsThePictureTakenAtSetImage) {
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(KXColor::whiteColor());
  fader->setControl(0.25);
  auto accumulator = KXImageAccumulator::accumulatorWithContext(context);
  expectNear(pixelAt(read(accumulator), 0, 0), 0, 0, 0, 0, "empty accumulator is black");

  accumulator->setImage(fader);
  // Changed after setImage: an accumulator that held the filter instead of its picture would now
  // show 0.75.
  fader->setControl(0.75);
  expectNear(pixelAt(read(fader), 0, 0), 0.75, 0.75, 0.75, 1, "the filter moved on");
  expectNear(pixelAt(read(accumulator), 0, 0), 0.25, 0.25, 0.25, 1, "the accumulator kept its picture");

  // An outside texture is copied: changing it later does not change the held picture.
  std::vector<uint8_t> grey(8 * 4 * 4, 128);
  KXGLuint texture = uploadTexture(*context, 8, 4, grey);
  accumulator->setImage(KXOpenGLTextureAdapter::adapterWithContext(context)->convertTexture(texture, KXSize{8, 4}));
  std::vector<uint8_t> white(8 * 4 * 4, 255);
  // Overwrites the storage of the same texture name. A held reference would then read 1.0, while a
  // copy still reads 128 / 255, about 0.5.
  context->executeOpenGL([&] {
    context->functions().glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    context->functions().glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, 8, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  });
  expectNear(pixelAt(read(accumulator), 3, 2), 128 / 255.0, 128 / 255.0, 128 / 255.0, 1, "copied outside picture");
  deleteTexture(*context, texture);
}

TEST_F(KestrixTest, colorsReadTheSameEverywhereAndEqualColorsAreOnePicture) {
  auto a = KXColor::colorWithRed(0.2, 0.4, 0.6);
  auto b = KXColor::colorWithRed(0.2, 0.4, 0.6);
  // Two separate objects with equal components must yield the same content id, which is what lets
  // the swap further down count as no change.
  EXPECT_EQ(a->drawWithContext(*context)->contentId(), b->drawWithContext(*context)->contentId());
  auto copy = makeFilter(context, kCopyKernel, {"input"});
  copy->setInput("input", a);
  QImage out = read(copy);
  expectNear(pixelAt(out, 0, 0), 0.2, 0.4, 0.6, 1, "colour at a corner");
  expectNear(pixelAt(out, 7, 3), 0.2, 0.4, 0.6, 1, "colour at the other corner");
  // Taken after the first read, so the comparison covers only the draw that follows the swap.
  const uint64_t passes = copy->passCount();
  copy->setInput("input", b);  // another object of the same colour: nothing to redraw
  copy->drawWithContext(*context);
  EXPECT_EQ(copy->passCount(), passes);
}

namespace {

// A filter that draws itself with its own previous output as an input, the way a trails effect
// does: max(input, feedback * control), or the input unchanged when control is 0.
class FeedbackFilter : public KXFilter {
 public:
  std::string kernelSource() override {
    return "void main() { kx_output = max(texture(kx_input, kx_location).rgb,\n"
           "                              texture(kx_feedbackIn, kx_location).rgb * kx_control); }\n";
  }
  std::vector<std::string> inputNames() override { return {"input", "feedbackIn"}; }
  std::vector<std::string> controlNames() override { return {"control"}; }

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override {
    // Returns before the feedback is touched, so a repeated draw of an unchanged filter does not
    // advance the trail.
    if (auto cached = validCachedOutputForContext(context)) return cached;
    std::shared_ptr<KXImage> result;
    if (control("control") > 0) {
      preloadWithContext(context);
      // The first kernel frame has no previous output; black adds nothing to the max, so that
      // frame equals the input.
      if (!input("feedbackIn")) setInput("feedbackIn", KXColor::blackColor()->drawWithContext(context));
      result = applyProgramWithContext(context);
    } else {
      // Hands on the input's own image without a pass. "input" must be set by now, as it is
      // dereferenced here.
      result = input("input")->drawWithContext(context);
    }
    setCachedOutput(result);
    // Done on both branches, so when the control rises above 0 the trail starts from the picture
    // shown last, even if the kernel did not draw it.
    setInput("feedbackIn", result);
    return result;
  }
};

}  // namespace

TEST_F(KestrixTest, selfDrawingFilterSeesItsPreviousFrameAndIsNeverFused) {
  auto trails = KXFilter::filterWithContext<FeedbackFilter>(context);
  trails->setControl("control", 0.5);
  auto after = KXFilter::filterWithContext<KXFilterFader>(context);
  after->setInput(trails);
  after->setControl(1.0);
  const double inputs[] = {0.5, 0.2, 0.1};
  // With control 0.5: max(0.5, 0) = 0.5, then max(0.2, 0.25) = 0.25, then max(0.1, 0.125) = 0.125.
  // From the second frame on the feedback wins, so a lost frame would show.
  const double expected[] = {0.5, 0.25, 0.125};
  for (int frame = 0; frame < 3; ++frame) {
    trails->setInput("input", KXColor::colorWithRed(inputs[frame], inputs[frame], inputs[frame]));
    const double e = expected[frame];
    expectNear(pixelAt(read(after), 3, 1), e, e, e, 1, "frame " + std::to_string(frame));
    context->flush();
  }
  // Folding the kernel into the fader's pass would bypass drawWithContext, and with it the step
  // that stores the result as the next feedback.
  EXPECT_EQ(context->fusedPassesDrawn(), 0u) << "a filter that draws itself must not be folded into another pass";
  trails->setControl("control", 0.0);
  trails->setInput("input", KXColor::colorWithRed(0.3, 0.3, 0.3));
  expectNear(pixelAt(read(after), 0, 0), 0.3, 0.3, 0.3, 1, "control 0 passes the input");
}

TEST_F(KestrixTest, selfDrawingFilterReadsThisFramesInputsAfterFramesThatSkippedItsKernel) {
  // The same upstream filter object feeds the trails every frame; only its picture changes.
  auto source = KXFilter::filterWithContext<KXFilterFader>(context);
  source->setInput(KXColor::whiteColor());
  source->setControl(0.2);
  auto trails = KXFilter::filterWithContext<FeedbackFilter>(context);
  trails->setInput("input", source);
  for (int frame = 0; frame < 3; ++frame) {  // control 0: the input passes, the kernel does not run
    expectNear(pixelAt(read(trails), 2, 1), 0.2, 0.2, 0.2, 1, "control 0, frame " + std::to_string(frame));
    context->flush();
  }
  source->setControl(0.6);
  trails->setControl("control", 0.5);
  // max(0.6, 0.2 * 0.5) = 0.6. A picture of the source held from the skipped frames would give 0.2
  // instead.
  expectNear(pixelAt(read(trails), 2, 1), 0.6, 0.6, 0.6, 1, "the kernel reads this frame's input, not a held one");
  context->flush();
  source->setControl(0.1);
  // max(0.1, 0.6 * 0.5) = 0.3, so the feedback is the frame just drawn and not one from the
  // control 0 frames.
  expectNear(pixelAt(read(trails), 2, 1), 0.3, 0.3, 0.3, 1, "the feedback of the previous frame, faded");
}
