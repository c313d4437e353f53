// The engine's small filters on known inputs, their kernel files and names, and fused against
// unfused drawing of them.
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>

#include <QImage>

#include <gtest/gtest.h>

#include "engine/render/HZXFilterAttenuverter.h"
#include "engine/render/HZXFilterAverage2.h"
#include "engine/render/HZXFilterAverage3.h"
#include "engine/render/HZXFilterComparator.h"
#include "engine/render/HZXFilterComponentSeparator.h"
#include "engine/render/HZXFilterCrossfader.h"
#include "engine/render/HZXFilterMax3.h"
#include "engine/render/HZXFilterOutput.h"
#include "engine/render/gl3/GL3Real.h"
#include "engine/render/gl3/Program.h"
#include "engine/render/gl3/hzx_opengl.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageConversion.h"
#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXScaler.h"

namespace {

// Held by captureLog around its append, so that two threads logging at once cannot corrupt g_log.
std::mutex g_logMutex;
std::string g_log;
// Installed with kxSetLogHandler by the kernel file test, which then searches g_log for one
// message. The level is dropped, and the newline keeps neighbouring messages from running
// together.
void captureLog(KXLogLevel, std::string_view message) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log += std::string(message) + "\n";
}

// A picture with detail in every channel, for per-pixel checks.
class Pattern : public HZXFilter {
 public:
  // Changes the red and blue gradients, so two patterns with different seeds give different
  // pictures. It is written into the kernel text as a number and not passed as a uniform, which is
  // why the tests set it before the first draw.
  float seed = 1.0f;
  // Red follows p.x, green follows p.y whatever the seed, and blue mixes the two. fract wraps what
  // passes 1: with seed 2.3, p.x = 0.5 gives 1.15 and so red 0.15. std::to_string writes six
  // decimals, so a seed of 1 arrives in the kernel as the float literal 1.000000.
  std::string kernelSource() override {
    return "void main() {\n  vec2 p = kx_location / kx_contextDimensions;\n"
           "  kx_output = fract(vec3(p.x * " + std::to_string(seed) + ", p.y, p.x + p.y * " + std::to_string(seed * 0.7f) +
           "));\n}\n";
  }
  // The kernel divides by kx_contextDimensions without declaring it, so the declaration has to
  // come from the base class.
  bool automaticallyCreatesContextDimensionsUniform() override { return true; }
};

// Adds nothing but a class name of its own. The kernel is looked up by that name, so this class
// does not inherit the kernel file of its base.
class Average3Variant : public HZXFilterAverage3 {};

std::shared_ptr<KXColor> color(double r, double g, double b) { return KXColor::colorWithRed(r, g, b); }

}  // namespace

// Each test gets a fresh context, so a test may change its dimensions, fusion or caching without
// disturbing the others.
class EngineFiltersTest : public ::testing::Test {
 protected:
  // The assertions are fatal, and GoogleTest skips the test body after a fatal failure in SetUp,
  // so no test runs on a null context. The size is small but not square, which lets a swap of
  // width and height show.
  void SetUp() override {
    context = KXContext::contextWithDimensions(KXSize{8, 4});
    ASSERT_TRUE(context) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
    ASSERT_TRUE(context->makeCurrentContext());
  }
  // Draws at the context's current dimensions, unless the drawable sets its own output size, and
  // brings the result to the CPU as a QImage for pixel checks.
  QImage read(const std::shared_ptr<KXDrawable>& d) { return imageWithKXImage(*context, d->drawWithContext(*context)); }
  std::shared_ptr<KXContext> context;
};

// The inputs are constant colours, so one expected colour holds for the whole picture and can be
// worked out by hand.
TEST_F(EngineFiltersTest, eachFilterComputesItsResultOnKnownInputs) {
  auto A = color(0.2, 0.4, 0.6);
  auto B = color(0.8, 0.2, 0.0);
  auto C = color(0.5, 0.9, 0.1);
  // The filter is made by a function, so it is built only when its turn in the loop comes. The
  // expected channels run from 0 to 1.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<KXFilter>()> make;
    std::array<double, 3> expected;
  };
  auto ctx = context;
  // Average2 gives (0.2 + 0.8) / 2 = 0.5 in red, and Average3 gives (0.6 + 0.0 + 0.1) / 3 in blue.
  // The comparator answers 0 or 1 per channel: 0.2 is below 0.8, while 0.4 and 0.6 lie above 0.2
  // and 0.0. A crossfader control of -1 gives A, 1 gives B and 0 their mean, but a black fade
  // input keeps A even at 1. The lambdas capture by reference, so they must not outlive this
  // function.
  const std::vector<Case> cases = {
      {"Average2", [&] { auto f = KXFilter::filterWithContext<HZXFilterAverage2>(ctx); f->setInputA(A); f->setInputB(B); return f; }, {0.5, 0.3, 0.3}},
      {"Average3", [&] { auto f = KXFilter::filterWithContext<HZXFilterAverage3>(ctx); f->setInputA(A); f->setInputB(B); f->setInputC(C); return f; }, {0.5, 0.5, 0.7 / 3}},
      {"Max3", [&] { auto f = KXFilter::filterWithContext<HZXFilterMax3>(ctx); f->setInputA(A); f->setInputB(B); f->setInputC(C); return f; }, {0.8, 0.9, 0.6}},
      {"Attenuverter", [&] { auto f = KXFilter::filterWithContext<HZXFilterAttenuverter>(ctx); f->setInput(A); f->setControl(0.5); return f; }, {0.1, 0.2, 0.3}},
      {"Comparator", [&] { auto f = KXFilter::filterWithContext<HZXFilterComparator>(ctx); f->setInput(A); f->setThreshold(B); return f; }, {0, 1, 1}},
      {"ComponentSeparator red", [&] { auto f = KXFilter::filterWithContext<HZXFilterComponentSeparator>(ctx); f->setInput(A); f->setRFactor(1); f->setGFactor(0); f->setBFactor(0); return f; }, {0.2, 0, 0}},
      {"ComponentSeparator green", [&] { auto f = KXFilter::filterWithContext<HZXFilterComponentSeparator>(ctx); f->setInput(A); f->setRFactor(0); f->setGFactor(1); f->setBFactor(0); return f; }, {0, 0.4, 0}},
      {"ComponentSeparator blue", [&] { auto f = KXFilter::filterWithContext<HZXFilterComponentSeparator>(ctx); f->setInput(A); f->setRFactor(0); f->setGFactor(0); f->setBFactor(1); return f; }, {0, 0, 0.6}},
      {"Crossfader all A", [&] { auto f = KXFilter::filterWithContext<HZXFilterCrossfader>(ctx); f->setInputA(A); f->setInputB(B); f->setInputFade(KXColor::whiteColor()); f->setControl(-1); return f; }, {0.2, 0.4, 0.6}},
      {"Crossfader all B", [&] { auto f = KXFilter::filterWithContext<HZXFilterCrossfader>(ctx); f->setInputA(A); f->setInputB(B); f->setInputFade(KXColor::whiteColor()); f->setControl(1); return f; }, {0.8, 0.2, 0.0}},
      {"Crossfader middle", [&] { auto f = KXFilter::filterWithContext<HZXFilterCrossfader>(ctx); f->setInputA(A); f->setInputB(B); f->setInputFade(KXColor::whiteColor()); f->setControl(0); return f; }, {0.5, 0.3, 0.3}},
      {"Crossfader black fade", [&] { auto f = KXFilter::filterWithContext<HZXFilterCrossfader>(ctx); f->setInputA(A); f->setInputB(B); f->setInputFade(KXColor::blackColor()); f->setControl(1); return f; }, {0.2, 0.4, 0.6}},
      {"Output", [&] { auto f = KXFilter::filterWithContext<HZXFilterOutput>(ctx); f->setInput(A); return f; }, {0.2, 0.4, 0.6}},
  };
  for (const auto& c : cases) {
    auto filter = c.make();
    QImage out = read(filter);
    ASSERT_FALSE(out.isNull()) << c.name;
    // Checked apart from the pixels because a filter without its kernel draws black, which would
    // otherwise show only as a puzzling colour mismatch.
    EXPECT_TRUE(filter->hasWorkingProgram()) << c.name << ": its kernel file did not build";
    // The first and the last pixel of the 8 by 4 picture, to notice a result that does not cover
    // the whole area.
    for (QPoint p : {QPoint(0, 0), QPoint(7, 3)}) {
      // A tolerance of one level is needed because 0.5 * 255 = 127.5 may be stored as 127 or 128.
      const QRgb px = out.pixel(p);
      EXPECT_NEAR(qRed(px), c.expected[0] * 255, 1) << c.name;
      EXPECT_NEAR(qGreen(px), c.expected[1] * 255, 1) << c.name;
      EXPECT_NEAR(qBlue(px), c.expected[2] * 255, 1) << c.name;
    }
  }
}

TEST_F(EngineFiltersTest, max3TakesTheMaximumPerPixelAndChannel) {
  auto a = KXFilter::filterWithContext<Pattern>(context);
  auto b = KXFilter::filterWithContext<Pattern>(context);
  // The other seed makes red and blue of the two patterns cross, so neither input is the maximum
  // throughout. Green is the same in both.
  b->seed = 2.3f;
  auto max = KXFilter::filterWithContext<HZXFilterMax3>(context);
  max->setInputA(a);
  max->setInputB(b);
  max->setInputC(KXColor::colorWithRed(0.0, 0.3, 0.0));
  // The inputs are read back from the same context and serve as the reference, so the test does
  // not have to compute the pattern itself.
  QImage ia = read(a), ib = read(b), out = read(max);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_NEAR(qRed(out.pixel(x, y)), std::max(qRed(ia.pixel(x, y)), qRed(ib.pixel(x, y))), 1);
      // 77 is the constant input's green, 0.3 * 255 = 76.5, rounded up. It wins where the patterns
      // are darker. The constant has no red or blue, so the other two checks leave it out.
      EXPECT_NEAR(qGreen(out.pixel(x, y)), std::max({qGreen(ia.pixel(x, y)), qGreen(ib.pixel(x, y)), 77}), 1);
      EXPECT_NEAR(qBlue(out.pixel(x, y)), std::max(qBlue(ia.pixel(x, y)), qBlue(ib.pixel(x, y))), 1);
    }
  }
}

// The context stays at 8 by 4, so an image of 16 by 8 can only come from the custom size.
TEST_F(EngineFiltersTest, outputFilterScalesToItsCustomSize) {
  auto source = KXFilter::filterWithContext<Pattern>(context);
  auto output = KXFilter::filterWithContext<HZXFilterOutput>(context);
  EXPECT_FALSE(output->isOutputEffect());
  output->setInput(source);
  output->setScaler(std::make_shared<KXScalerFill>());
  output->setCustomOutputSize(KXSize{16, 8});
  output->setUsesCustomOutputSize(true);
  auto image = output->drawWithContext(*context);
  EXPECT_EQ(image->dimensions(), (KXSize{16, 8}));
  QImage small = read(source), big = imageWithKXImage(*context, image);
  // Output pixel 2x+0.5 lies on the input pixel centre x+0.25: check the pixel pairs agree closely.
  EXPECT_NEAR(qGreen(big.pixel(0, 7)), qGreen(small.pixel(0, 3)), 8);
  // Green depends on p.y alone, so this corner and the one above, at opposite ends of the height,
  // would disagree strongly if the scaled picture were upside down.
  EXPECT_NEAR(qGreen(big.pixel(15, 0)), qGreen(small.pixel(7, 0)), 8);
}

TEST_F(EngineFiltersTest, kernelFileIsFoundByClassNameAndASubclassAsksForItsOwn) {
  auto average = KXFilter::filterWithContext<HZXFilterAverage3>(context);
  EXPECT_EQ(average->className(), "HZXFilterAverage3");
  const std::string kernel = average->kernelSource();
  ASSERT_FALSE(kernel.empty());
  // Should this file fail to open, contents stays empty and the comparison fails, because the
  // kernel was already found not to be empty.
  std::ifstream file(HZXFilter::resourceRoots().front() + "/HZXKitKernels/HZXFilterAverage3.fsh");
  std::stringstream contents;
  contents << file.rdbuf();
  EXPECT_EQ(kernel, contents.str());

  // The log is cleared after the handler is in place, so the search below sees only what making
  // and asking the variant logs.
  kxSetLogHandler(&captureLog);
  g_log.clear();
  auto variant = KXFilter::filterWithContext<Average3Variant>(context);
  EXPECT_EQ(variant->className(), "Average3Variant");
  EXPECT_TRUE(variant->kernelSource().empty());
  EXPECT_NE(g_log.find("Error loading Average3Variant.fsh"), std::string::npos) << g_log;
  // This path leads back to the very file compared above, so an empty answer means the name itself
  // is refused, not that the file is absent.
  EXPECT_FALSE(HZXFilter::stringFromBundle("HZXKitKernels", "../HZXKitKernels/HZXFilterAverage3"));
  EXPECT_FALSE(HZXFilter::stringFromBundle("NoSuchBundle", "HZXFilterAverage3"));
  // Without its kernel the filter draws black and nothing breaks.
  variant->setInputA(KXColor::whiteColor());
  EXPECT_EQ(qRed(read(variant).pixel(0, 0)), 0);
  // Otherwise the handler would go on collecting messages from later tests. The checks since it
  // was installed are not fatal, so this line is reached even when one of them fails.
  kxSetLogHandler(nullptr);
}

// Vectors compare element by element, so a changed order of names fails just as a missing name
// does.
TEST_F(EngineFiltersTest, inputAndControlNamesFollowTheTableOrder) {
  using Names = std::vector<std::string>;
  struct Case {
    std::shared_ptr<KXFilter> filter;
    Names inputs;
    Names controls;
  };
  const Case cases[] = {
      {KXFilter::filterWithContext<HZXFilterAverage2>(context), {"inputA", "inputB"}, {}},
      {KXFilter::filterWithContext<HZXFilterAverage3>(context), {"inputA", "inputB", "inputC"}, {}},
      {KXFilter::filterWithContext<HZXFilterMax3>(context), {"inputA", "inputB", "inputC"}, {}},
      {KXFilter::filterWithContext<HZXFilterAttenuverter>(context), {"input"}, {"control"}},
      {KXFilter::filterWithContext<HZXFilterComparator>(context), {"input", "threshold"}, {}},
      {KXFilter::filterWithContext<HZXFilterComponentSeparator>(context), {"input"}, {"rFactor", "gFactor", "bFactor"}},
      {KXFilter::filterWithContext<HZXFilterCrossfader>(context), {"inputA", "inputB", "inputFade"}, {"control"}},
      {KXFilter::filterWithContext<HZXFilterOutput>(context), {"input"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.filter->inputNames(), c.inputs);
    EXPECT_EQ(c.filter->controlNames(), c.controls);
    // The random chains below rely on this: they expect the fused pass count to rise for each
    // chain.
    EXPECT_TRUE(c.filter->isPointwise()) << "engine filters fuse";
  }
}

// Builds a random graph of filters, draws it once with fusion off and once with it on, and
// compares the two pictures pixel by pixel.
TEST_F(EngineFiltersTest, randomChainsOfEngineFiltersAgreeFusedAndUnfusedWithin1Of255) {
  context->setDimensions(KXSize{24, 12});
  for (unsigned seed = 1; seed <= 30; ++seed) {
    // The generator depends only on the seed named in the failure message, so a failing chain can
    // be built again with the same standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto p1 = KXFilter::filterWithContext<Pattern>(context);
    auto p2 = KXFilter::filterWithContext<Pattern>(context);
    p2->seed = 1.7f;
    // Holds whatever can serve as an input: at first two patterns and one constant colour, later
    // also each filter already made.
    std::vector<std::shared_ptr<KXDrawable>> pool = {p1, p2, KXColor::colorWithRed(unit(rng), unit(rng), unit(rng))};
    auto pick = [&] { return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)]; };
    std::shared_ptr<KXFilter> tail;
    // Between 2 and 8 filters: seed 7 gives 2 and seed 6 gives 8. At least two are needed for one
    // filter to feed another.
    const int length = 2 + int(seed % 7);
    for (int i = 0; i < length; ++i) {
      // Each new filter takes the one before it as an input, so drawing the last one reaches the
      // whole chain. Only the first has to start from the pool.
      std::shared_ptr<KXDrawable> previous = tail ? std::shared_ptr<KXDrawable>(tail) : pick();
      switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
        case 0: { auto f = KXFilter::filterWithContext<HZXFilterAverage2>(context); f->setInputA(previous); f->setInputB(pick()); tail = f; break; }
        case 1: { auto f = KXFilter::filterWithContext<HZXFilterAverage3>(context); f->setInputA(pick()); f->setInputB(previous); f->setInputC(pick()); tail = f; break; }
        case 2: { auto f = KXFilter::filterWithContext<HZXFilterMax3>(context); f->setInputA(previous); f->setInputB(pick()); f->setInputC(pick()); tail = f; break; }
        case 3: { auto f = KXFilter::filterWithContext<HZXFilterAttenuverter>(context); f->setInput(previous); f->setControl(unit(rng)); tail = f; break; }
        case 4: { auto f = KXFilter::filterWithContext<HZXFilterComparator>(context); f->setInput(previous); f->setThreshold(pick()); tail = f; break; }
        case 5: { auto f = KXFilter::filterWithContext<HZXFilterComponentSeparator>(context); f->setInput(previous); f->setRFactor(unit(rng)); f->setGFactor(unit(rng)); f->setBFactor(unit(rng)); tail = f; break; }
        // Maps the unit range to the control's -1 to 1: 0.25 becomes -0.5.
        case 6: { auto f = KXFilter::filterWithContext<HZXFilterCrossfader>(context); f->setInputA(previous); f->setInputB(pick()); f->setInputFade(pick()); f->setControl(2 * unit(rng) - 1); tail = f; break; }
        default: { auto f = KXFilter::filterWithContext<HZXFilterOutput>(context); f->setInput(previous); tail = f; break; }
      }
      // Later filters may pick this one again, so a result can feed several filters. No cycle can
      // arise, since a filter is given only inputs that are older than itself.
      pool.push_back(tail);
    }
    context->setFusionEnabled(false);
    // With caching on, the second read could be answered from the first picture, and the
    // comparison would prove nothing.
    context->setCachingEnabled(false);
    QImage unfused = read(tail);
    context->setFusionEnabled(true);
    // Equal pictures alone would also result if fusion never took place, so the count must grow
    // during the second read.
    const uint64_t fusedBefore = context->fusedPassesDrawn();
    QImage fused = read(tail);
    EXPECT_GT(context->fusedPassesDrawn(), fusedBefore) << "seed " << seed;
    int worst = 0;
    for (int y = 0; y < unfused.height(); ++y)
      for (int x = 0; x < unfused.width(); ++x) {
        const QRgb a = unfused.pixel(x, y), b = fused.pixel(x, y);
        // Keeps only the largest difference over the channels, so a bad chain gives one failure
        // and not up to 288.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 1) << "seed " << seed;
  }
}

TEST_F(EngineFiltersTest, realEntryPointsBuildAProgramThroughTheGl3Layer) {
  hzx_opengl_init();
  auto wrapper = std::make_shared<qrvn_gl3_stateful::GL3Stateful>(std::make_shared<qrvn_gl3_core::real::GL3Real>());
  auto program = qrvn_gl3::program::Program::build(
      wrapper, "#version 330 core\nin vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n",
      "#version 330 core\nuniform float level;\nout vec4 outColor;\nvoid main() { outColor = vec4(level); }\n");
  ASSERT_TRUE(program);
  // glUniform calls write to the program in use, so it has to be made current before the uniform
  // is set.
  wrapper->UseProgram(program->name());
  // Here false is the good answer: setting a uniform that exists reports no error. The two lookups
  // below work the other way and are true when the name is found.
  EXPECT_FALSE(program->set_uniform1f_named("level", 0.5f));
  EXPECT_TRUE(program->get_attrib_location("position"));
  EXPECT_FALSE(program->get_uniform_location("missing"));
  testing::internal::CaptureStdout();
  // The function f is declared but has no body, so the fragment shader compiles and the failure
  // comes at the link, the step under test.
  auto broken = qrvn_gl3::program::Program::build(wrapper, "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                                                  "#version 330 core\nout vec4 outColor;\nvec4 f();\nvoid main() { outColor = f(); }\n");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(broken) << "a program that did not link must not be answered as built";
  EXPECT_NE(printed.find("Could not link"), std::string::npos) << printed;
}
