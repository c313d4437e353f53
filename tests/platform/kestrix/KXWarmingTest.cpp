// Warming (KXContext::Warming): drawing ahead only so that programs are built and filters are past
// their first pass. Warming passes cover a corner of a few pixels, or nothing when their program ran
// before; nothing drawn while warming is a picture afterwards; accumulators keep what they hold.
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXImageAccumulator.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {

struct Chain {
  std::shared_ptr<KernelFilter> pattern;
  std::shared_ptr<KXFilterFader> fader;
  std::shared_ptr<KXFilterMaxComponent> tail;
};

Chain makeChain(const std::shared_ptr<KXContext>& context) {
  Chain chain;
  chain.pattern = makeFilter(context, kGradientPatternKernel);
  chain.pattern->contextDimensions = true;
  chain.fader = KXFilter::filterWithContext<KXFilterFader>(context);
  chain.fader->setInput(chain.pattern);
  chain.fader->setControl(0.5);
  chain.tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  chain.tail->setInput(chain.fader);
  return chain;
}

}  // namespace

class WarmingTest : public KestrixTest {
 protected:
  void SetUp() override {
    KestrixTest::SetUp();
    context->setDimensions(KXSize{32, 16});
  }

  // Fragments drawn by `block` (a samples-passed query around it).
  template <class Block>
  uint64_t fragmentsDrawnBy(Block&& block) {
    auto& gl = context->functions();
    KXGLuint query = 0;
    gl.glGenQueries(1, &query);
    gl.glBeginQuery(GL_SAMPLES_PASSED, query);
    block();
    gl.glEndQuery(GL_SAMPLES_PASSED);
    KXGLuint samples = 0;
    gl.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    gl.glDeleteQueries(1, &query);
    return samples;
  }

  // Every pixel of the chain's picture: the pattern halved, its brightest channel in all three.
  void expectChainPicture(const std::shared_ptr<KXDrawable>& tail, const std::string& what) {
    const QImage out = read(tail);
    ASSERT_EQ(out.width(), 32);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        const double px = (x + 0.5) / 32.0, py = (y + 0.5) / 16.0;
        const double sum = px + py;
        const double brightest = 0.5 * std::max({px, py, sum - std::floor(sum)});
        const Rgb got = pixelAt(out, x, y);
        if (std::abs(got.r - brightest * 255.0) > 1.5 || std::abs(got.b - brightest * 255.0) > 1.5) {
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << got.r << " " << got.g << " " << got.b
                        << ", expected " << brightest * 255.0;
          return;
        }
      }
    }
  }
};

// Two warming rounds take a new chain past its filters' first passes and build its fused program;
// the first real draw is then one fused pass that builds nothing and is right everywhere, not only in
// the corner the warming passes covered.
TEST_F(WarmingTest, aChainWarmedAheadDrawsItsFirstFrameFusedBuildingNothingAndRightEverywhere) {
  Chain chain = makeChain(context);
  // The driver's rounding is probed once per context, with a pixel of its own: not a warming pass.
  context->halfFloatStoresTruncate();
  uint64_t warmingFragments = 0;
  {
    KXContext::Warming warming(*context);
    EXPECT_TRUE(context->isWarming());
    warmingFragments = fragmentsDrawnBy([&] {
      chain.tail->drawWithContext(*context);  // each filter's first pass: programs built
      chain.tail->drawWithContext(*context);  // unchanged: the warming picture answers, no pass
      chain.fader->setControl(0.5 + 1e-7);    // changed: the chain fuses and its program is built
      chain.tail->drawWithContext(*context);
    });
  }
  EXPECT_FALSE(context->isWarming());
  EXPECT_EQ(context->fusedPrograms().size(), 1u);
  EXPECT_GT(warmingFragments, 0u) << "programs never run have to run once";
  EXPECT_LE(warmingFragments, 4u * 16u) << "warming passes cover a corner of a few pixels";

  const uint64_t programs = context->programsBuilt();
  const uint64_t fusedPasses = context->fusedPassesDrawn();
  const uint64_t passes = context->passesDrawn();
  expectChainPicture(chain.tail, "first real draw");
  EXPECT_EQ(context->programsBuilt(), programs);
  EXPECT_EQ(context->fusedPrograms().size(), 1u);
  EXPECT_EQ(context->fusedPassesDrawn() - fusedPasses, 1u);
  EXPECT_EQ(context->passesDrawn() - passes, 1u) << "the first real draw runs as one fused pass";
}

// Once a program has run, a warming pass of it (another chain of the same kinds, as in the next patch
// of a live switch) draws no fragment at all, and the pictures are right once real drawing starts.
TEST_F(WarmingTest, warmingPassesOfProgramsThatRanBeforeDrawNothing) {
  Chain first = makeChain(context);
  first.tail->drawWithContext(*context);
  first.fader->setControl(0.5 + 1e-7);
  expectChainPicture(first.tail, "the chain drawn for real");

  Chain next = makeChain(context);
  const uint64_t programs = context->programsBuilt();
  const uint64_t fragments = fragmentsDrawnBy([&] {
    KXContext::Warming warming(*context);
    next.tail->drawWithContext(*context);
    next.fader->setControl(0.5 + 1e-7);
    next.tail->drawWithContext(*context);
  });
  EXPECT_EQ(fragments, 0u);
  EXPECT_EQ(context->programsBuilt(), programs);
  const uint64_t passes = context->passesDrawn();
  expectChainPicture(next.tail, "the warmed chain's first real draw");
  EXPECT_EQ(context->passesDrawn() - passes, 1u);
}

// An accumulator takes no picture while warming, now or at the frame's end: it keeps the one it holds
// (none stays none), so a feedback loop's history survives warming drawn inside a frame.
TEST_F(WarmingTest, accumulatorsKeepThePictureTheyHoldWhileWarming) {
  auto held = KXImageAccumulator::accumulatorWithContext(context);
  held->setImage(KXColor::colorWithRed(0.25, 0.5, 0.75));
  const auto picture = held->image();
  ASSERT_TRUE(picture);
  auto empty = KXImageAccumulator::accumulatorWithContext(context);
  Chain chain = makeChain(context);
  {
    KXContext::Warming warming(*context);
    held->setImage(chain.tail);
    empty->setImage(chain.tail);
    held->setImageAtFrameEnd(chain.tail);
    empty->setImageAtFrameEnd(chain.tail);
    held->setImage(nullptr);
  }
  context->flush();
  EXPECT_EQ(held->image(), picture);
  EXPECT_FALSE(empty->image());
  // Outside warming it takes pictures again.
  empty->setImage(chain.tail);
  expectChainPicture(empty, "the accumulator's picture");
}
