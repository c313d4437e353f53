// Programs built ahead (KXContext::setBuildsProgramsAhead, KXProgramBuilder): no frame waits for a
// compile. A chain whose fused program is not ready draws its filters' own passes, the same picture;
// the fused program takes over in the first frame after it is ready; the filters' own programs are
// built on the builder's thread when the filters are set up; a failed build is logged once and kept.
#include <chrono>
#include <thread>

#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXFusion.h"
#include "platform/kestrix/KXLog.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {

std::vector<std::string> g_lines;
void recordLine(KXLogLevel, std::string_view line) { g_lines.emplace_back(line); }

size_t linesWith(const std::string& text) {
  return size_t(std::count_if(g_lines.begin(), g_lines.end(),
                              [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

}  // namespace

class ProgramBuilderTest : public KestrixTest {
 protected:
  void SetUp() override {
    KestrixTest::SetUp();
    context->setDimensions(KXSize{32, 16});
    context->setBuildsProgramsAhead(true);
    ASSERT_TRUE(context->buildsProgramsAhead());
    g_lines.clear();
    kxSetLogHandler(&recordLine);
  }
  void TearDown() override {
    kxSetLogHandler(nullptr);
    KestrixTest::TearDown();
  }
};

// A compile held back on purpose: the frames keep coming, each drawn by the chain's own passes with the
// fused picture (within the fused/unfused agreement of 1/255), and nothing is compiled in a frame; once
// the builder is let go the fused program draws the next frame alone.
TEST_F(ProgramBuilderTest, aChainWhoseFusedProgramIsHeldBackDrawsItsOwnPassesUntilTheFusedOneIsReady) {
  auto pattern = makeFilter(context, kGradientPatternKernel);
  pattern->contextDimensions = true;
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(pattern);
  fader->setControl(0.5);
  auto tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  tail->setInput(fader);
  ASSERT_TRUE(pattern->isPointwise());  // set up: its own program is queued too
  ASSERT_TRUE(awaitBuilder());

  const uint64_t builtInFrames = context->programsBuiltInFrames();
  frame(tail);  // each filter's first draw takes its own pass
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames) << "the filters' own programs were built ahead";

  context->setProgramBuilderHeld(true);
  std::vector<QImage> held;
  for (int i = 0; i < 6; ++i) {
    const uint64_t frameNumber = context->frameNumber();
    fader->setControl(0.5 + 1e-7 * (i + 1));  // every frame draws again
    held.push_back(frame(tail));
    EXPECT_EQ(context->frameNumber(), frameNumber + 1);
    EXPECT_EQ(context->passesInLastFrame().fused, 0u) << "frame " << i;
    EXPECT_EQ(context->passesInLastFrame().unfused, 2u) << "frame " << i << ": the fader and the tail (the pattern is cached)";
  }
  EXPECT_EQ(context->programBuildsOutstanding(), 1u) << "the fused program waits on the held builder";
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames) << "no frame compiled the fused program itself";

  context->setProgramBuilderHeld(false);
  ASSERT_TRUE(awaitBuilder());
  fader->setControl(0.5 + 1e-7 * 7);
  const QImage fused = frame(tail);
  EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "the first frame after the build draws fused";
  EXPECT_EQ(context->passesInLastFrame().unfused, 0u);
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames);
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_LE(largestDifference(held[i], fused), 1) << "held frame " << i << " against the fused picture";
  }
  // And the fused picture is the chain's: the pattern halved, its brightest channel everywhere.
  const Rgb corner = pixelAt(fused, 31, 15);
  EXPECT_NEAR(corner.r, 0.5 * (31.5 / 32.0) * 255.0, 1.5);
}

// While a longer chain's program is being built, the part of it whose fused program exists still draws
// in one pass: only the new filter at its end draws on its own, and the picture is the fused one.
TEST_F(ProgramBuilderTest, whileAChainGrowsThePartWhoseProgramExistsStillDrawsFused) {
  auto pattern = makeFilter(context, kGradientPatternKernel);
  pattern->contextDimensions = true;
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(pattern);
  fader->setControl(0.5);
  auto brightest = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  brightest->setInput(fader);
  auto dimmer = KXFilter::filterWithContext<KXFilterFader>(context);
  dimmer->setInput(brightest);
  dimmer->setControl(0.8);
  ASSERT_TRUE(pattern->isPointwise());
  ASSERT_TRUE(awaitBuilder());
  frame(brightest);
  fader->setControl(0.5 + 1e-7);
  frame(brightest);  // queues the three filters' program
  ASSERT_TRUE(awaitBuilder());
  fader->setControl(0.5 + 2e-7);
  frame(brightest);
  ASSERT_EQ(context->passesInLastFrame().fused, 1u);

  context->setProgramBuilderHeld(true);
  frame(dimmer);  // its first draw, a pass of its own
  std::vector<QImage> held;
  for (int i = 0; i < 4; ++i) {
    fader->setControl(0.5 + 1e-7 * (i + 3));
    held.push_back(frame(dimmer));
    EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "frame " << i << ": the three filters' program";
    EXPECT_EQ(context->passesInLastFrame().unfused, 1u) << "frame " << i << ": the new filter at the end";
  }
  context->setProgramBuilderHeld(false);
  ASSERT_TRUE(awaitBuilder());
  fader->setControl(0.5 + 1e-7 * 8);
  const QImage fused = frame(dimmer);
  EXPECT_EQ(context->passesInLastFrame().fused, 1u);
  EXPECT_EQ(context->passesInLastFrame().unfused, 0u) << "the four filters in one pass";
  for (size_t i = 0; i < held.size(); ++i) EXPECT_LE(largestDifference(held[i], fused), 1) << "held frame " << i;
}

// Failed builds on the builder's thread: logged once when they arrive, kept as failed (never built again
// in a frame), the filter drawing black; a chain whose fused program fails keeps drawing its own passes,
// right, and says so once.
TEST_F(ProgramBuilderTest, failedBuildsAreLoggedOnceAndKeptAsFailed) {
  auto broken = makeFilter(context, "void main() { kx_output = vec3(1.0) + ; }", {"input"});
  broken->setInput("input", KXColor::whiteColor());
  // A kernel that compiles alone and not twice in one program: two tables pass the uniform limit.
  const char* tableKernel =
      "uniform vec4 table[2500];\n"
      "void main() {\n"
      "  vec4 c = texture(kx_input, kx_location);\n"
      "  kx_output = c.rgb * 0.5 + table[int(c.a * 2499.0)].rgb;\n"
      "}\n";
  auto first = makeFilter(context, tableKernel, {"input"});
  first->setInput("input", KXColor::colorWithRed(0.2, 0.4, 0.8));
  auto second = makeFilter(context, tableKernel, {"input"});
  second->setInput("input", first);
  ASSERT_TRUE(awaitBuilder());
  const uint64_t builtInFrames = context->programsBuiltInFrames();

  for (int i = 0; i < 4; ++i) {
    const QImage out = frame(broken);
    EXPECT_FALSE(broken->hasWorkingProgram());
    expectNear(pixelAt(out, 0, 0), 0, 0, 0, 0, "the broken filter draws black");
  }
  // Once for each of its two programs (at the pixel, and through its scaler), whatever the frames.
  EXPECT_EQ(linesWith("failed to compile"), 2u);

  frame(second);  // first draws: own passes
  for (int i = 0; i < 4; ++i) {
    second->setNeedsRedraw(true);
    const QImage out = frame(second);
    expectNear(pixelAt(out, 3, 3), 0.2 * 0.25, 0.4 * 0.25, 0.8 * 0.25, 1,
               "the chain drawn by its own passes");
    EXPECT_EQ(context->passesInLastFrame().fused, 0u);
    ASSERT_TRUE(awaitBuilder());
  }
  EXPECT_EQ(linesWith("its fused program did not build"), 1u);
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames) << "a failed program is not built again";
}
