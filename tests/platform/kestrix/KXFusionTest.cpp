// Fusion of pointwise chains: which filters fuse, that a fused chain is one pass, that fused and
// unfused output agree within 1/255 for random chains, and that a steady graph allocates nothing.
#include <algorithm>
#include <iomanip>
#include <random>
#include <sstream>

#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterConvertFromSRGB.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXFilterTransform.h"
#include "platform/kestrix/KXFusion.h"
#include "platform/kestrix/KXImageAccumulator.h"
#include "platform/kestrix/KXLog.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {

// A picture with detail in every channel.
const char* kPatternKernel =
    "void main() {\n"
    "  vec2 p = kx_location / kx_contextDimensions;\n"
    "  kx_output = vec3(p.x, p.y, fract(p.x * 3.0 + p.y * 5.0));\n"
    "}\n";

std::shared_ptr<KernelFilter> pattern(const std::shared_ptr<KXContext>& context) {
  auto filter = makeFilter(context, kPatternKernel);
  filter->contextDimensions = true;
  return filter;
}

// One random pointwise stage over `previous`; `gentle` keeps to stages whose slope is at most 1
// (an 8-bit working format cannot promise 1/255 through steep curves). The 8-bit sRGB encoding
// only ends a chain, as in the renderer: in the middle of one it would round a half-float value
// and a float value of the same pixel to different 8-bit steps, which steep stages after it widen.
std::shared_ptr<KXFilter> randomStage(const std::shared_ptr<KXContext>& context, std::mt19937& rng,
                                      const std::shared_ptr<KXDrawable>& previous,
                                      const std::shared_ptr<KXDrawable>& other, bool gentle, bool last) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int kinds = gentle ? 4 : last ? 7 : 6;
  switch (std::uniform_int_distribution<int>(0, kinds - 1)(rng)) {
    case 0: {
      auto f = KXFilter::filterWithContext<KXFilterFader>(context);
      f->setInput(previous);
      f->setControl(0.3 + 0.7 * unit(rng));
      return f;
    }
    case 1: {
      auto f = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
      f->setInput(previous);
      return f;
    }
    case 2: {
      // Two inputs and a helper function of the same name as in case 3's kernel.
      auto f = makeFilter(context,
                          "vec3 helper(vec3 a, vec3 b) { return mix(a, b, kx_amount); }\n"
                          "void main() { kx_output = helper(texture(kx_input, kx_location).rgb,\n"
                          "                                 texture(kx_other, kx_location).rgb); }\n",
                          {"input", "other"}, {"amount"});
      f->setInput("input", previous);
      f->setInput("other", other);
      f->setControl("amount", unit(rng));
      return f;
    }
    case 3: {
      auto f = makeFilter(context,
                          "const float SCALE = 0.5;\n"
                          "vec3 helper(vec3 c) { return 1.0 - c * SCALE; }\n"
                          "void main() { kx_output = helper(texture(kx_input, kx_location).bgr); }\n",
                          {"input"});
      f->setInput("input", previous);
      return f;
    }
    case 4: {
      auto f = KXFilter::filterWithContext<KXFilterConvertFromSRGB>(context);
      f->setInput(previous);
      return f;
    }
    case 5: {
      auto f = makeFilter(context, "void main() { kx_output = pow(texture(kx_input, kx_location).rgb, vec3(kx_g)); }",
                          {"input"}, {"g"});
      f->setInput("input", previous);
      f->setControl("g", 0.5 + unit(rng));
      return f;
    }
    default: {
      auto f = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
      f->setInput(previous);
      return f;
    }
  }
}

std::string g_worstAt;

int maxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d > worst) {
        worst = d;
        g_worstAt = "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(qRed(p)) + " " +
                    std::to_string(qGreen(p)) + " " + std::to_string(qBlue(p)) + " vs " + std::to_string(qRed(q)) +
                    " " + std::to_string(qGreen(q)) + " " + std::to_string(qBlue(q));
      }
    }
  }
  return worst;
}

}  // namespace

class FusionTest : public KestrixTest {
 protected:
  void SetUp() override {
    KestrixTest::SetUp();
    context->setDimensions(KXSize{32, 16});
  }

  // The tail's picture unfused, then fused (after a first frame, which always draws unfused).
  std::pair<QImage, QImage> bothWays(const std::shared_ptr<KXFilter>& tail) {
    context->setFusionEnabled(false);
    context->setCachingEnabled(false);
    QImage unfused = read(tail);
    context->setFusionEnabled(true);
    const uint64_t fusedBefore = context->fusedPassesDrawn();
    QImage fused = read(tail);
    fusedAny = context->fusedPassesDrawn() > fusedBefore;
    return {unfused, fused};
  }
  bool fusedAny = false;
};

TEST_F(FusionTest, randomPointwiseChainsAgreeFusedAndUnfusedWithin1Of255) {
  for (KXPixelFormat format : {KXPixelFormat::RGBA16F, KXPixelFormat::RGBA8}) {
    context->setWorkingFormat(format);
    const bool gentle = format == KXPixelFormat::RGBA8;
    for (unsigned seed = 1; seed <= 25; ++seed) {
      std::mt19937 rng(seed);
      auto source = pattern(context);
      auto other = KXColor::colorWithRed(0.9, 0.2, 0.6);
      std::shared_ptr<KXDrawable> previous = source;
      std::shared_ptr<KXFilter> tail;
      const int length = 2 + int(seed % 7);
      std::string kinds;
      for (int i = 0; i < length; ++i) {
        tail = randomStage(context, rng, previous, i % 2 ? std::shared_ptr<KXDrawable>(source) : other, gentle,
                           i + 1 == length);
        kinds += std::string(typeid(*tail).name()) + " ";
        previous = tail;
      }
      auto [unfused, fused] = bothWays(tail);
      EXPECT_TRUE(fusedAny) << "seed " << seed << ": nothing was fused";
      EXPECT_LE(maxDifference(unfused, fused), 1) << "seed " << seed << " format " << int(format) << " " << g_worstAt
                                                  << " chain " << kinds;
    }
  }
}

TEST_F(FusionTest, chainOfEightPointwiseFiltersIsOnePass) {
  std::vector<std::shared_ptr<KXFilterFader>> faders;
  std::shared_ptr<KXDrawable> previous = pattern(context);
  for (int i = 0; i < 8; ++i) {
    auto f = KXFilter::filterWithContext<KXFilterFader>(context);
    f->setInput(previous);
    f->setControl(0.99);
    faders.push_back(f);
    previous = f;
  }
  faders.back()->drawWithContext(*context);  // first frame: every filter on its own
  const uint64_t passes = context->passesDrawn();
  faders.front()->setControl(0.98);
  faders.back()->drawWithContext(*context);
  EXPECT_EQ(context->passesDrawn() - passes, 1u) << "eight faders and their source must run as one pass";
}

// A filter in the middle of a chain of faders: the transform samples its input at transformed
// positions, so the whole chain runs in one pass; a filter reading its input as a whole texture ends
// the fused run before it and starts another after it. Both agree with their unfused pictures.
TEST_F(FusionTest, aTransformInAChainFusesWithItAndAWholeTextureReaderEndsTheRun) {
  struct Case {
    const char* what;
    bool transform;
    uint64_t passes;
  };
  for (const Case c : {Case{"a transform", true, 1}, Case{"a texelFetch reader", false, 3}}) {
    std::shared_ptr<KXDrawable> previous = pattern(context);
    std::shared_ptr<KXFilterFader> first;
    for (int i = 0; i < 7; ++i) {
      if (i == 3) {
        std::shared_ptr<KXFilter> middle;
        if (c.transform) {
          auto t = KXFilter::filterWithContext<KXFilterTransform>(context);
          t->setInput(previous);
          t->setTransform(KXAffineTransform::translation(2, 1));
          EXPECT_TRUE(t->remapsItsInput());
          middle = t;
        } else {
          auto f = makeFilter(context, "void main() { kx_output = texelFetch(kx_input, ivec2(kx_location) / 2).rgb; }",
                              {"input"});
          f->setInput("input", previous);
          middle = f;
        }
        EXPECT_FALSE(middle->isPointwise()) << c.what;
        previous = middle;
        continue;
      }
      auto f = KXFilter::filterWithContext<KXFilterFader>(context);
      f->setInput(previous);
      f->setControl(0.9);
      if (!first) first = f;
      previous = f;
    }
    auto tail = std::static_pointer_cast<KXFilter>(previous);
    auto [unfused, fused] = bothWays(tail);
    EXPECT_LE(maxDifference(unfused, fused), 1) << c.what << " " << g_worstAt;
    context->setCachingEnabled(true);
    tail->drawWithContext(*context);
    const uint64_t passes = context->passesDrawn();
    first->setControl(0.8);
    tail->drawWithContext(*context);
    EXPECT_EQ(context->passesDrawn() - passes, c.passes) << c.what;
  }
}

TEST_F(FusionTest, steadyGraphAllocatesNoTextureOrProgramAfterItsFirstFrames) {
  auto source = pattern(context);
  auto a = KXFilter::filterWithContext<KXFilterFader>(context);
  a->setInput(source);
  auto t = KXFilter::filterWithContext<KXFilterTransform>(context);
  t->setInput(a);
  auto b = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  b->setInput(t);
  auto out = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
  out->setInput(b);
  std::shared_ptr<KXImage> kept;  // a destination holding the previous frame
  uint64_t textures = 0, programs = 0;
  size_t fusedPrograms = 0;
  for (int frame = 0; frame < 30; ++frame) {
    a->setControl(0.5 + frame * 0.01);
    t->setTransform(KXAffineTransform::rotationDegrees(frame));
    kept = out->drawWithContext(*context);
    context->flush();
    if (frame == 2) {
      textures = context->texturePool().texturesCreated();
      programs = context->programsBuilt();
      fusedPrograms = context->fusedPrograms().size();
    }
  }
  EXPECT_EQ(context->texturePool().texturesCreated(), textures) << "textures were made after the graph was steady";
  EXPECT_EQ(context->programsBuilt(), programs) << "programs were built after the graph was steady";
  EXPECT_EQ(context->fusedPrograms().size(), fusedPrograms);
}

TEST_F(FusionTest, fusedProgramsBeyondTheLimitAreDroppedLeastRecentlyUsedFirst) {
  context->setFusedProgramLimit(3);
  for (int variant = 0; variant < 6; ++variant) {
    auto source = pattern(context);
    auto first = makeFilter(context,
                            "void main() { kx_output = texture(kx_input, kx_location).rgb * " +
                                std::to_string(0.5 + variant * 0.05) + "; }",
                            {"input"});
    first->setInput("input", source);
    auto second = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
    second->setInput(first);
    auto [unfused, fused] = bothWays(second);
    EXPECT_TRUE(fusedAny) << "variant " << variant;
    EXPECT_LE(maxDifference(unfused, fused), 1) << "variant " << variant;
    EXPECT_LE(context->fusedPrograms().size(), 3u);
    context->flush();
  }
}

TEST_F(FusionTest, kernelsWhoseOwnNamesAreAlsoSwizzlesStillFuse) {
  auto source = pattern(context);
  auto first = makeFilter(context,
                          "const float r = 0.5;\n"
                          "void main() { vec3 c = texture(kx_input, kx_location).rgb; kx_output = vec3(c.r * r, c.g, c.b); }\n",
                          {"input"});
  first->setInput("input", source);
  auto second = KXFilter::filterWithContext<KXFilterFader>(context);
  second->setInput(first);
  second->setControl(0.9);
  auto [unfused, fused] = bothWays(second);
  EXPECT_TRUE(fusedAny) << "the fused program must build";
  EXPECT_LE(maxDifference(unfused, fused), 1) << g_worstAt;
}

namespace {

std::vector<std::string> g_kestrixLines;
void recordKestrixLine(KXLogLevel, std::string_view line) { g_kestrixLines.emplace_back(line); }

// Lines of the layer's log while it lives.
struct KestrixLog {
  KestrixLog() {
    g_kestrixLines.clear();
    kxSetLogHandler(&recordKestrixLine);
  }
  ~KestrixLog() { kxSetLogHandler(nullptr); }
  size_t count(const std::string& text) const {
    return size_t(std::count_if(g_kestrixLines.begin(), g_kestrixLines.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
};

// A picture of its own size (a camera or a video input stands for one): not fusable, drawn once.
std::shared_ptr<KernelFilter> pictureOfSize(const std::shared_ptr<KXContext>& context, KXSize size) {
  auto filter = makeFilter(context,
                           "void main() { vec2 p = kx_location;\n"
                           "  kx_output = vec3(fract(p.x / 7.0), fract(p.y / 5.0), fract((p.x + p.y) / 11.0)); }\n");
  filter->setUsesCustomOutputSize(true);
  filter->setCustomOutputSize(size);
  return filter;
}

}  // namespace

// A leaf of another size (read through the stage's scaler, as its own pass reads it) no longer stops
// the chain from fusing, whether it leads a stage or is a stage's second picture; it is drawn once a
// frame, and the context counts the frame's passes.
TEST_F(FusionTest, aLeafOfAnotherSizeIsReadThroughItsInputCoordinatesAndTheRestFuses) {
  for (KXSize size : {KXSize{64, 32}, KXSize{20, 9}}) {
    auto camera = pictureOfSize(context, size);
    auto gain = KXFilter::filterWithContext<KXFilterFader>(context);
    gain->setInput(camera);  // the leaf leads: read through the fill scaler
    gain->setControl(0.8);
    auto mix = makeFilter(context,
                          "void main() { kx_output = mix(texture(kx_input, kx_location).rgb,\n"
                          "                              texture(kx_other, kx_location).rgb, kx_amount); }\n",
                          {"input", "other"}, {"amount"});
    mix->setInput("input", gain);
    mix->setInput("other", camera);  // second picture: read at the pixel, as unfused
    mix->setControl("amount", 0.25);
    auto tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
    tail->setInput(mix);

    auto [unfused, fused] = bothWays(tail);
    EXPECT_TRUE(fusedAny) << size.width << "x" << size.height;
    EXPECT_LE(maxDifference(unfused, fused), 1) << size.width << "x" << size.height << " " << g_worstAt;

    context->setCachingEnabled(true);
    context->flush();
    const uint64_t cameraPasses = camera->passCount();
    camera->setNeedsRedraw(true);  // a new camera frame
    gain->setControl(0.7);
    tail->drawWithContext(*context);
    context->flush();
    EXPECT_EQ(camera->passCount() - cameraPasses, 1u) << "the leaf is drawn once a frame";
    EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "gain, mix and max in one pass";
    EXPECT_EQ(context->passesInLastFrame().unfused, 1u) << "the leaf's own pass";
  }
}

// One line per chain shape says why it did not fuse; a chain that cannot fuse draws its leaves once a
// frame, not once for each filter that tried.
TEST_F(FusionTest, aChainThatDoesNotFuseSaysWhyOnceAndDrawsItsLeavesOnceAFrame) {
  KestrixLog log;
  {
    auto source = pattern(context);
    // Reads its input as a whole texture (a sample elsewhere would fuse: see the remapping tests).
    auto shifted = makeFilter(context,
                              "void main() { kx_output = texture(kx_input, kx_location).rgb * 0.5\n"
                              "                        + texelFetch(kx_input, ivec2(kx_location) + 1).rgb * 0.5; }",
                              {"input"});
    shifted->setInput("input", source);
    auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
    fader->setInput(shifted);
    for (int frame = 0; frame < 4; ++frame) {
      fader->drawWithContext(*context);
      context->flush();
    }
    EXPECT_EQ(log.count("does not fuse into"), 1u);
    EXPECT_EQ(log.count("it uses texelFetch"), 1u) << testing::PrintToString(g_kestrixLines);
  }

  // More pictures than a fused program may read: 18 leaves over 9 stages.
  std::vector<std::shared_ptr<KernelFilter>> leaves;
  std::shared_ptr<KXDrawable> previous = pattern(context);
  for (int stage = 0; stage < 9; ++stage) {
    auto f = makeFilter(context,
                        "void main() { kx_output = (texture(kx_input, kx_location).rgb + texture(kx_a, kx_location).rgb\n"
                        "                           + texture(kx_b, kx_location).rgb) / 3.0; }\n",
                        {"input", "a", "b"});
    f->setInput("input", previous);
    for (const char* name : {"a", "b"}) {
      leaves.push_back(pictureOfSize(context, KXSize{32, 16}));
      f->setInput(name, leaves.back());
    }
    previous = f;
  }
  auto tail = std::static_pointer_cast<KXFilter>(previous);
  for (int frame = 0; frame < 4; ++frame) {
    std::vector<uint64_t> before;
    for (const auto& leaf : leaves) {
      before.push_back(leaf->passCount());
      leaf->setNeedsRedraw(true);  // every leaf has a new picture each frame
    }
    tail->drawWithContext(*context);
    context->flush();
    if (frame == 0) continue;  // the first frame draws every filter on its own
    for (size_t i = 0; i < leaves.size(); ++i) {
      EXPECT_EQ(leaves[i]->passCount() - before[i], 1u) << "leaf " << i << " in frame " << frame;
    }
  }
  EXPECT_EQ(log.count("more than 16 images"), 1u) << testing::PrintToString(g_kestrixLines);
}

// A struct member named like a top-level helper keeps its name, so the fused program builds.
TEST_F(FusionTest, aStructMemberNamedLikeAHelperStillFuses) {
  auto source = pattern(context);
  auto first = makeFilter(context,
                          "struct Tone { float gain; };\n"
                          "float gain(float x) { return x * 0.75; }\n"
                          "void main() { Tone t = Tone(kx_amount);\n"
                          "  kx_output = texture(kx_input, kx_location).rgb * gain(t.gain); }\n",
                          {"input"}, {"amount"});
  first->setInput("input", source);
  first->setControl("amount", 0.9);
  auto second = KXFilter::filterWithContext<KXFilterFader>(context);
  second->setInput(first);
  second->setControl(0.9);
  auto [unfused, fused] = bothWays(second);
  EXPECT_TRUE(fusedAny) << "the fused program must build";
  EXPECT_LE(maxDifference(unfused, fused), 1) << g_worstAt;
}

namespace {

// Samples its input three pixels right and two up, wrapping round the frame: at pixel centres, so
// its own pass reads stored pixels exactly and the fused run has nothing to interpolate.
std::shared_ptr<KernelFilter> shiftedWrapping(const std::shared_ptr<KXContext>& context,
                                              const std::shared_ptr<KXDrawable>& input) {
  auto filter = makeFilter(context,
                           "void main() {\n"
                           "  vec2 q = mod(kx_location + vec2(3.0, 2.0), kx_contextDimensions);\n"
                           "  kx_output = texture(kx_input, q).rgb;\n"
                           "}\n",
                           {"input"});
  filter->contextDimensions = true;
  filter->setInput("input", input);
  return filter;
}

std::shared_ptr<KXFilterFader> fader(const std::shared_ptr<KXContext>& context, const std::shared_ptr<KXDrawable>& input,
                                     double amount) {
  auto f = KXFilter::filterWithContext<KXFilterFader>(context);
  f->setInput(input);
  f->setControl(amount);
  return f;
}

}  // namespace

// A filter that samples its one input elsewhere runs the pointwise chain behind it at the positions
// it samples, in the same pass as the filters after it; nested, too. Fused and unfused agree.
TEST_F(FusionTest, aRemappingFilterRunsItsInputChainWhereItSamplesInOnePass) {
  struct Case {
    const char* what;
    bool nested;
  };
  for (const Case c : {Case{"one remap", false}, Case{"a remap of a remap", true}}) {
    for (KXPixelFormat format : {KXPixelFormat::RGBA16F, KXPixelFormat::RGBA8}) {
      context->setWorkingFormat(format);
      auto source = pattern(context);
      auto first = fader(context, source, 0.8);
      std::shared_ptr<KXDrawable> inner = shiftedWrapping(context, first);
      if (c.nested) inner = shiftedWrapping(context, fader(context, inner, 0.9));
      auto tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
      tail->setInput(inner);
      auto [unfused, fused] = bothWays(tail);
      EXPECT_TRUE(fusedAny) << c.what;
      EXPECT_LE(maxDifference(unfused, fused), 1) << c.what << " format " << int(format) << " " << g_worstAt;

      context->setCachingEnabled(true);
      context->flush();
      first->setControl(0.7);
      tail->drawWithContext(*context);
      context->flush();
      EXPECT_EQ(context->passesInLastFrame().fused, 1u) << c.what;
      EXPECT_EQ(context->passesInLastFrame().unfused, 0u) << c.what;
    }
  }
}

// Over a picture that is not part of the chain, a remapping filter samples it between pixels as its
// own pass does, and still fuses with the filters after it.
TEST_F(FusionTest, aRemappingFilterOverALeafSamplesItAsItsOwnPassDoes) {
  auto camera = pictureOfSize(context, KXSize{32, 16});  // its own size: drawn as a leaf
  auto zoom = makeFilter(context, "void main() { kx_output = texture(kx_input, kx_location * 0.63 + vec2(2.3, 1.7)).rgb; }",
                         {"input"});
  zoom->setInput("input", camera);
  auto tail = fader(context, zoom, 0.9);
  auto [unfused, fused] = bothWays(tail);
  EXPECT_TRUE(fusedAny);
  EXPECT_LE(maxDifference(unfused, fused), 1) << g_worstAt;
}

// A filter read both at the pixel and at a remapping filter's positions cannot be one value of the
// fused program: the chain says so once and draws unfused, with the same picture.
TEST_F(FusionTest, aFilterReadAtThePixelAndWhereARemapSamplesDrawsUnfused) {
  KestrixLog log;
  auto source = pattern(context);
  auto shared = fader(context, source, 0.8);
  auto shifted = shiftedWrapping(context, shared);
  auto both = makeFilter(context,
                         "void main() { kx_output = mix(texture(kx_input, kx_location).rgb,\n"
                         "                              texture(kx_other, kx_location).rgb, 0.5); }\n",
                         {"input", "other"});
  both->setInput("input", shifted);
  both->setInput("other", shared);
  auto [unfused, fused] = bothWays(both);
  EXPECT_LE(maxDifference(unfused, fused), 1) << g_worstAt;
  fused = read(both);
  EXPECT_EQ(log.count("read both at the pixel and at positions a remapping filter samples"), 1u)
      << testing::PrintToString(g_kestrixLines);
}

// Turned about the frame centre, also past the frame's edges (black there), the fused
// transform gives its unfused picture over a chain of its own size and over a picture of another size.
TEST_F(FusionTest, aTransformRunsItsInputChainAtTheTransformedPositionsAsItsOwnPassSamples) {
  auto rotation = KXAffineTransform::rotationDegrees(90);
  for (KXSize size : {KXSize{32, 16}, KXSize{20, 9}}) {
    const bool ownSize = size == KXSize{32, 16};
    std::shared_ptr<KXDrawable> source = ownSize ? std::shared_ptr<KXDrawable>(fader(context, pattern(context), 0.9))
                                                 : std::shared_ptr<KXDrawable>(pictureOfSize(context, size));
    auto t = KXFilter::filterWithContext<KXFilterTransform>(context);
    t->setInput(source);
    // A quarter turn about the frame centre: pixel centres go to pixel centres, some outside the frame.
    t->setTransform(KXAffineTransform::translation(-16, -8).followedBy(rotation).followedBy(
        KXAffineTransform::translation(16, 8)));
    auto tail = fader(context, t, 0.8);
    auto [unfused, fused] = bothWays(tail);
    EXPECT_TRUE(fusedAny) << size.width;
    EXPECT_LE(maxDifference(unfused, fused), 1) << size.width << " " << g_worstAt;
    EXPECT_EQ(pixelAt(fused, 0, 0).r, 0) << "outside the turned frame: black";
  }
}

namespace {

// A feedback effect as the layer sees it: its picture is the brighter of its input and its own last
// picture, decayed; the accumulator holding that last picture takes the new one once it is drawn.
class KeptFeedback : public KernelFilter {
 public:
  std::shared_ptr<KXImageAccumulator> feedback;
  bool declines = false;  // keeps out of its readers' passes
  int drawnInReadersPass = 0;
  bool canDrawInReadersPass(KXContext&) override { return !declines; }
  void pictureDrawnInReadersPass(KXContext&) override { ++drawnInReadersPass; }
};

// Every channel of a picture as floats (a working-format picture holds more than 8 bits).
std::vector<float> floatsOf(KXContext& context, const std::shared_ptr<KXImage>& image) {
  std::vector<float> out(size_t(image->dimensions().width) * size_t(image->dimensions().height) * 4, -1.0f);
  context.executeOpenGLNoContextSwitch([&] {
    auto& gl = context.functions();
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
    gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, out.data());
  });
  return out;
}

}  // namespace

// A filter that keeps its own picture, read by a pointwise chain: fused, the reader's program writes
// the kept picture as a second render target, so the chain feeding it, the filter and its reader are
// one pass. Frame after frame over the feedback loop, the kept pictures are those of the unfused
// filters and of the filter's own pass (to the bit), and so are the reader's; one pass fewer than with
// the filter drawn in a pass of its own.
TEST_F(FusionTest, aFilterKeepingItsPictureIsWrittenBesideItsReadersOutputInOnePass) {
  enum class Way { Unfused, OwnPass, TwoTargets };
  struct Frames {
    std::vector<std::vector<float>> kept;
    std::vector<QImage> read;
    std::vector<KXContext::FramePasses> passes;
    int drawnInReadersPass = 0;
  };
  for (KXPixelFormat format : {KXPixelFormat::RGBA16F, KXPixelFormat::RGBA8}) {
    context->setWorkingFormat(format);
    auto run = [&](Way way) {
      context->setFusionEnabled(way != Way::Unfused);
      auto moving = makeFilter(context,
                               "void main() {\n"
                               "  vec2 p = kx_location / kx_contextDimensions;\n"
                               "  kx_output = vec3(fract(p.x * 3.0 + kx_t), p.y, step(0.9, fract(p.x - kx_t)));\n"
                               "}\n",
                               {}, {"t"});
      moving->contextDimensions = true;
      auto dim = fader(context, moving, 0.9);
      auto kept = KXFilter::filterWithContext<KeptFeedback>(context);
      kept->kernel =
          "void main() {\n"
          "  kx_output = max(texture(kx_input, kx_location).rgb, texture(kx_feedbackIn, kx_location).rgb * kx_decay);\n"
          "}\n";
      kept->inputs = {"input", "feedbackIn"};
      kept->controls = {"decay"};
      kept->feedback = KXImageAccumulator::accumulatorWithContext(context);
      kept->feedback->setImage(context->blackImage());
      kept->setKeepsItsOwnPicture(true);
      kept->declines = way == Way::OwnPass;
      kept->setInput("input", dim);
      kept->setInput("feedbackIn", kept->feedback);
      kept->setControl("decay", 0.7);
      auto tint = fader(context, kept, 0.8);
      auto out = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
      out->setInput(tint);
      Frames frames;
      for (int f = 0; f < 6; ++f) {
        moving->setControl("t", 0.13 * f);
        auto picture = out->drawWithContext(*context);
        frames.read.push_back(imageWithKXImage(*context, picture));
        EXPECT_NE(kept->cachedOutput(), picture);
        frames.kept.push_back(floatsOf(*context, kept->cachedOutput()));
        kept->feedback->setImage(kept->cachedOutput());
        context->flush();
        frames.passes.push_back(context->passesInLastFrame());
      }
      frames.drawnInReadersPass = kept->drawnInReadersPass;
      return frames;
    };
    const Frames unfused = run(Way::Unfused);
    const Frames ownPass = run(Way::OwnPass);
    const Frames twoTargets = run(Way::TwoTargets);
    const std::string what = format == KXPixelFormat::RGBA8 ? "RGBA8" : "RGBA16F";
    EXPECT_EQ(ownPass.drawnInReadersPass, 0) << what;
    EXPECT_EQ(twoTargets.drawnInReadersPass, 5) << what << ": every frame after the first";
    for (size_t f = 1; f < unfused.kept.size(); ++f) {
      const std::string frame = what + " frame " + std::to_string(f);
      EXPECT_EQ(unfused.passes[f].unfused, 5u) << frame;
      EXPECT_EQ(ownPass.passes[f].fused + ownPass.passes[f].unfused, 2u) << frame;
      EXPECT_EQ(twoTargets.passes[f].fused, 1u) << frame;
      EXPECT_EQ(twoTargets.passes[f].unfused, 0u) << frame;
    }
    for (size_t f = 0; f < unfused.kept.size(); ++f) {
      const std::string frame = what + " frame " + std::to_string(f);
      EXPECT_TRUE(twoTargets.kept[f] == unfused.kept[f]) << frame << ": the kept picture";
      EXPECT_TRUE(twoTargets.kept[f] == ownPass.kept[f]) << frame << ": the kept picture";
      EXPECT_EQ(twoTargets.read[f], unfused.read[f]) << frame << ": the reader's picture";
      EXPECT_EQ(twoTargets.read[f], ownPass.read[f]) << frame << ": the reader's picture";
    }
    float brightest = 0.0f;
    for (float v : twoTargets.kept.back()) brightest = std::max(brightest, v);
    EXPECT_GT(brightest, 0.5f) << what << ": a lit picture";
  }
}

// A stage that only selects among its inputs' values (KXKernelInfo::selects) over stages rounded as
// stored holds stored values, and the fused program does not round it again; a stage that works on
// those values is rounded. Either way the kept picture computed through it, which the reader after it
// scales, is the unfused one to the bit, frame after frame round the feedback loop.
TEST_F(FusionTest, aStageSelectingAmongStoredValuesLeavesTheKeptPictureToTheBit) {
  struct Case {
    const char* what;
    const char* kernel;
  };
  const Case cases[] = {
      {"the brighter of two",
       "void main() { kx_output = max(texture(kx_input, kx_location).rgb, texture(kx_other, kx_location).rgb); }"},
      {"channels picked from both",
       "void main() {\n  vec3 a = texture(kx_input, kx_location).rgb;\n  vec3 b = texture(kx_other, kx_location).rgb;\n"
       "  kx_output = vec3(a.g, b.r, min(a.b, b.b));\n}\n"},
      {"the brighter of two, scaled",
       "void main() { kx_output = max(texture(kx_input, kx_location).rgb, texture(kx_other, kx_location).rgb) * 0.7; }"},
  };
  auto moving = [&](float scale) {
    auto f = makeFilter(context,
                        "void main() {\n  vec2 p = kx_location / kx_contextDimensions;\n"
                        "  kx_output = vec3(fract(p.x * kx_s + kx_t) * 0.83, p.y * 0.77 * kx_s, fract(p.x * p.y * 5.3 + kx_t));\n}\n",
                        {}, {"s", "t"});
    f->contextDimensions = true;
    f->setControl("s", scale);
    return f;
  };
  // Half floats: in an 8-bit chain every stage rounds.
  context->setWorkingFormat(KXPixelFormat::RGBA16F);
  {
    for (const auto& c : cases) {
      const std::string what = c.what;
      auto run = [&](bool fused) {
        context->setFusionEnabled(fused);
        auto a = moving(3.7f), b = moving(1.3f);
        auto mid = makeFilter(context, c.kernel, {"input", "other"});
        mid->setInput("input", a);
        mid->setInput("other", b);
        auto kept = KXFilter::filterWithContext<KeptFeedback>(context);
        kept->kernel =
            "void main() {\n"
            "  kx_output = texture(kx_input, kx_location).rgb * 0.93 + texture(kx_feedbackIn, kx_location).rgb * kx_decay;\n"
            "}\n";
        kept->inputs = {"input", "feedbackIn"};
        kept->controls = {"decay"};
        kept->feedback = KXImageAccumulator::accumulatorWithContext(context);
        kept->feedback->setImage(context->blackImage());
        kept->setKeepsItsOwnPicture(true);
        kept->setInput("input", mid);
        kept->setInput("feedbackIn", kept->feedback);
        kept->setControl("decay", 0.3);
        auto out = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
        out->setInput(fader(context, kept, 1.7));
        std::vector<std::vector<float>> frames;
        for (int f = 0; f < 5; ++f) {
          a->setControl("t", 0.11 * f);
          b->setControl("t", 0.07 * f);
          out->drawWithContext(*context);
          frames.push_back(floatsOf(*context, kept->cachedOutput()));
          kept->feedback->setImage(kept->cachedOutput());
          context->flush();
        }
        EXPECT_EQ(kept->drawnInReadersPass, fused ? 4 : 0) << what;
        return frames;
      };
      const auto unfused = run(false);
      const auto fused = run(true);
      for (size_t f = 0; f < unfused.size(); ++f) {
        size_t differing = 0;
        for (size_t i = 0; i < unfused[f].size(); ++i) differing += fused[f][i] != unfused[f][i];
        EXPECT_EQ(differing, 0u) << what << ", frame " << f;
      }
    }
  }
}

// A remapping reader samples the kept picture away from the pixel, where the program does not write
// it: the filter draws a pass of its own (saying why once) and the reader's picture is the unfused one.
TEST_F(FusionTest, aRemappingReaderOfAKeptPictureReadsItFromItsOwnPass) {
  KestrixLog log;
  auto kept = KXFilter::filterWithContext<KeptFeedback>(context);
  kept->kernel = "void main() { kx_output = texture(kx_input, kx_location).rgb * 0.5; }\n";
  kept->inputs = {"input"};
  kept->setKeepsItsOwnPicture(true);
  kept->setInput("input", fader(context, pattern(context), 0.9));
  auto shifted = shiftedWrapping(context, kept);
  auto tail = fader(context, shifted, 0.8);
  auto [unfused, fused] = bothWays(tail);
  EXPECT_LE(maxDifference(unfused, fused), 1) << g_worstAt;
  context->setCachingEnabled(true);
  context->flush();
  kept->setNeedsRedraw(true);
  read(tail);
  context->flush();
  EXPECT_EQ(context->passesInLastFrame().fused, 2u) << "the kept filter's pass, and the reader's";
  EXPECT_EQ(kept->drawnInReadersPass, 0);
  EXPECT_EQ(log.count("its picture is kept for the next frame and the reader samples it away from the pixel"), 1u)
      << testing::PrintToString(g_kestrixLines);
}

// Between two stages the fused program rounds as the driver stores the first stage's picture (to
// nearest, or toward zero for half floats where the driver truncates): values between steps, scaled
// up after, come out of both paths alike, to the bit.
TEST_F(FusionTest, aFusedChainRoundsBetweenItsStagesAsTheDriverStores) {
  for (KXPixelFormat format : {KXPixelFormat::RGBA16F, KXPixelFormat::RGBA8}) {
    context->setWorkingFormat(format);
    auto fine = makeFilter(context,
                           "void main() {\n"
                           "  float i = floor(kx_location.x) + 32.0 * floor(kx_location.y);\n"
                           "  kx_output = vec3(0.5 + i * 0.37 / 2048.0, 0.25 + i * 0.61 / 4096.0, 0.3 + i * 0.53 / 255.0);\n"
                           "}\n");
    auto steep = makeFilter(context, "void main() { kx_output = fract((texture(kx_input, kx_location).rgb - 0.25) * 16.0); }",
                            {"input"});
    steep->setInput("input", fine);
    context->setFusionEnabled(false);
    const auto unfused = floatsOf(*context, steep->drawWithContext(*context));
    context->setFusionEnabled(true);
    const uint64_t fusedBefore = context->fusedPassesDrawn();
    steep->setNeedsRedraw(true);
    const auto fused = floatsOf(*context, steep->drawWithContext(*context));
    EXPECT_GT(context->fusedPassesDrawn(), fusedBefore);
    size_t differing = 0;
    for (size_t i = 0; i < fused.size(); ++i) differing += fused[i] != unfused[i];
    EXPECT_EQ(differing, 0u) << (format == KXPixelFormat::RGBA8 ? "RGBA8" : "RGBA16F");
  }
}

namespace {

// The fused program the last frame drew with (the most recently used).
const KXFusedProgram* lastFusedProgram(KXContext& context) {
  const KXFusedProgram* last = nullptr;
  for (const auto& [hash, fused] : context.fusedPrograms()) {
    if (!last || fused->lastUsedFrame > last->lastUsedFrame) last = fused.get();
  }
  return last;
}

}  // namespace

// Settings that make code dead (a mode the kernel compares, a factor of exactly 0) are written into
// the chain's program once they have held for the hold frames; until then, and again as soon as one
// moves, the general program draws, built once: moving a setting builds nothing. What holds is the set
// of such settings and their values (a control moving between values that make nothing dead does not
// restart the count); one whose program exists already is drawn at once.
// Specialised and general programs draw the unfused picture within 1/255.
TEST_F(FusionTest, aChainIsSpecialisedOnSettingsThatHoldAndTheGeneralProgramDrawsWhileOneMoves) {
  constexpr uint64_t kHold = 5;
  context->setSpecialisationHoldFrames(kHold);
  auto modal = makeFilter(context,
                          "void main() {\n"
                          "  vec3 c = texture(kx_input, kx_location).rgb;\n"
                          "  if (kx_mode == 2.0) c = c.bgr;\n"
                          "  kx_output = mix(c, sin(c * 6.0) * 0.5 + 0.5, kx_amount);\n"
                          "}\n",
                          {"input"}, {"mode", "amount"});
  modal->setInput("input", pattern(context));
  auto tail = fader(context, modal, 0.8);
  auto picture = [&](double mode, double amount, bool fusion) {
    context->setFusionEnabled(fusion);
    modal->setControl("mode", mode);
    modal->setControl("amount", amount);
    QImage image = read(tail);
    context->flush();
    return image;
  };
  picture(2, 0, true);  // a first draw takes the filters' own passes
  struct Step {
    const char* what;
    double amount;
    int frames;
    size_t baked;   // the settings baked into the program drawing at the end of the step
    size_t built;   // fused programs built during the step
    int general;    // frames in it drawn by the general program, at least
  };
  const Step steps[] = {
      {"held from the start", 0, int(kHold) + 4, 2, 2, int(kHold) - 1},
      {"the amount moving", 0.3, 1, 0, 0, 1},
      {"still moving", 0.35, 1, 0, 0, 1},
      // The mode alone has held since the amount left 0, two fused and two unfused frames ago.
      {"held at 0.35: the mode alone, once held", 0.35, int(kHold) + 2, 1, 1, int(kHold) - 4},
      {"back to 0: built before, drawn at once", 0, 1, 2, 0, 0},
  };
  for (const auto& step : steps) {
    const size_t before = context->fusedPrograms().size();
    int general = 0;
    QImage fused;
    for (int f = 0; f < step.frames; ++f) {
      fused = picture(2, step.amount, true);
      const KXFusedProgram* last = lastFusedProgram(*context);
      ASSERT_TRUE(last) << step.what;
      general += last->bakedSettings == 0;
    }
    EXPECT_EQ(lastFusedProgram(*context)->bakedSettings, step.baked) << step.what;
    EXPECT_EQ(context->fusedPrograms().size() - before, step.built) << step.what;
    EXPECT_GE(general, step.general) << step.what;
    const QImage unfused = picture(2, step.amount, false);
    EXPECT_LE(maxDifference(unfused, fused), 1) << step.what << " " << g_worstAt;
  }
}

// The half store the fused stages run, both roundings, against a plain reference worked out on the
// CPU in double precision: a value with 11 significant bits kept (toward zero, or to nearest with ties
// to even), and under 2^-14 a multiple of 2^-24. The values cover both signs, exponents from below
// the smallest subnormal up to the largest a half holds, and every mantissa's last bits: exact, exact
// ties, just under and just over a tie, all ones.
TEST_F(FusionTest, theHalfStoreKeepsWhatAHalfFloatTextureKeepsOfEveryValue) {
  constexpr int kSide = 128;
  context->setDimensions(KXSize{kSide, kSide});
  context->setWorkingFormat(KXPixelFormat::RGBA32F);
  const std::string valueAtPixel =
      "float valueAtPixel() {\n"
      "  uint x = uint(kx_location.x), y = uint(kx_location.y);\n"
      "  uint e = 90u + (y % 53u);\n"  // 2^-37 .. 2^15
      "  uint m = (x * 2654435761u ^ y * 40503u ^ (x << 17)) & 0x7FFFFFu;\n"
      "  uint shift = e >= 113u ? 13u : min(126u - e, 23u);\n"
      "  uint low = (1u << shift) - 1u, tie = 1u << (shift - 1u);\n"
      "  uint kind = x % 6u;\n"
      "  if (kind == 0u) m &= ~low;\n"
      "  else if (kind == 1u) m = (m & ~low) | tie;\n"
      "  else if (kind == 2u) m = (m & ~low) | (tie - 1u);\n"
      "  else if (kind == 3u) m = (m & ~low) | (tie + 1u);\n"
      "  else if (kind == 4u) m |= low;\n"
      "  return uintBitsToFloat(((y & 64u) << 25) | (e << 23) | m);\n"
      "}\n";
  auto reference = [](float x, bool truncates) {
    const double a = std::fabs(double(x));
    auto keep = [truncates](double v) { return truncates ? std::trunc(v) : std::nearbyint(v); };
    double kept;
    if (a < std::ldexp(1.0, -14)) {
      kept = std::ldexp(keep(std::ldexp(a, 24)), -24);
    } else {
      int exponent = 0;
      const double mantissa = std::frexp(a, &exponent);
      kept = std::ldexp(keep(std::ldexp(mantissa, 11)), exponent - 11);
    }
    return float(std::copysign(kept, double(x)));
  };
  for (bool truncates : {true, false}) {
    const std::string what = truncates ? "toward zero" : "to nearest even";
    auto store = makeFilter(context, KXFusionPlan::halfStoreSource(truncates) + valueAtPixel +
                                         "void main() { float v = valueAtPixel(); kx_output = vec3(kx_half(v), v, 0.0); }\n");
    const auto pixels = floatsOf(*context, store->drawWithContext(*context));
    ASSERT_EQ(pixels.size(), size_t(kSide * kSide * 4)) << what;
    size_t wrong = 0, ties = 0;
    std::string firstWrong;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const float value = pixels[i + 1], stored = pixels[i];
      const float expected = reference(value, truncates);
      ties += (i / 4) % kSide % 6 == 1;
      if (stored == expected) continue;
      if (wrong++ == 0) {
        std::ostringstream text;
        text << std::setprecision(9) << value << " stored as " << stored << ", not " << expected;
        firstWrong = text.str();
      }
    }
    EXPECT_EQ(wrong, 0u) << what << ": " << firstWrong;
    EXPECT_GT(ties, 0u);
  }
}
