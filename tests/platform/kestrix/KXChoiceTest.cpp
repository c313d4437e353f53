// Choices between alternatives (KXSelect, KXChoice): the layer plans the chains a choice's other
// alternatives make from the chains it draws, and builds their programs ahead, so that a choice that
// flips draws its first frame fused, building nothing in the frame, with the picture of the unfused
// chain. Selects sharing a choice flip as one; the planning keeps to its budget a frame; a held
// builder leaves the flipped frame drawing the chain's own passes, right, until the program is there.
#include <chrono>
#include <thread>

#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXSelect.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {

// A pointwise kernel of its own per `k` (the program cache knows kernels by their text).
std::string tintKernel(int k = 0) {
  return "void main() { kx_output = texture(kx_input, kx_location).gbr * vec3(0.9, 0.6, 0." + std::to_string(k + 1) + "); }\n";
}
std::string averageKernel(int k = 0) {
  return "void main() {\n"
         "  kx_output = (texture(kx_a, kx_location).rgb + texture(kx_b, kx_location).rgb + texture(kx_c, kx_location).rgb) / " +
         std::to_string(k + 3) + ".0;\n}\n";
}

}  // namespace

class ChoiceTest : public KestrixTest {
 protected:
  void SetUp() override {
    KestrixTest::SetUp();
    context->setDimensions(KXSize{32, 16});
    context->setBuildsProgramsAhead(true);
    ASSERT_TRUE(context->buildsProgramsAhead());
    pattern = makeFilter(context, kGradientPatternKernel);
    pattern->contextDimensions = true;
    ASSERT_TRUE(pattern->isPointwise());  // set up: its own program is queued
  }

  // Frames until the chains queued ahead are planned and built, then one more drawn again: the chain as
  // it stands, fused.
  void settle(const std::shared_ptr<KXFilter>& tail) {
    for (int i = 0; i < 64 && (i < 3 || context->aheadChainsWaiting() > 0 || context->programBuildsOutstanding() > 0); ++i) {
      ASSERT_TRUE(awaitBuilder());
      tail->setNeedsRedraw(true);
      frame(tail);
    }
    ASSERT_EQ(context->aheadChainsWaiting(), 0u);
    ASSERT_TRUE(awaitBuilder());
    tail->setNeedsRedraw(true);
    frame(tail);
  }

  // The tail's picture drawn one pass per filter (nothing cached), the reference a fused frame meets.
  QImage unfused(const std::shared_ptr<KXDrawable>& tail) {
    context->setFusionEnabled(false);
    context->setCachingEnabled(false);
    QImage picture = read(tail);
    context->setCachingEnabled(true);
    context->setFusionEnabled(true);
    context->flush();
    return picture;
  }

  std::shared_ptr<KXFilterFader> fader(const std::shared_ptr<KXDrawable>& input, double level) {
    auto f = KXFilter::filterWithContext<KXFilterFader>(context);
    f->setInput(input);
    f->setControl(level);
    return f;
  }

  std::shared_ptr<KernelFilter> pattern;
};

// One choice of three (the pattern as it is, faded, tinted) read by a pointwise tail: each flip after
// the builder drained draws its first frame as one fused pass, builds nothing in the frame, and shows
// the unfused chain's picture. The tinted and faded filters have never drawn before their flip.
TEST_F(ChoiceTest, aFlippedChoiceDrawsItsFirstFrameFusedAndBuildsNothingInTheFrame) {
  auto choice = std::make_shared<KXChoice>(3);
  auto select = std::make_shared<KXSelect>(choice);
  auto tint = makeFilter(context, tintKernel(), {"input"});
  select->setAlternative(0, pattern);
  select->setAlternative(1, fader(pattern, 0.5));
  select->setAlternative(2, tint);
  tint->setInput("input", pattern);
  auto tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  tail->setInput(select);
  ASSERT_TRUE(awaitBuilder());
  settle(tail);
  ASSERT_EQ(context->passesInLastFrame().fused, 1u);
  const uint64_t builtInFrames = context->programsBuiltInFrames();

  for (size_t to : {1u, 2u, 0u, 2u, 1u}) {
    choice->setIndex(to);
    const QImage flipped = frame(tail);
    EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "flipped to " << to;
    EXPECT_EQ(context->passesInLastFrame().unfused, 0u) << "flipped to " << to;
    EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames) << "flipped to " << to;
    EXPECT_LE(largestDifference(flipped, unfused(tail)), 1) << "flipped to " << to;
    settle(tail);  // the new chain's neighbours, planned in turn
  }
}

// Selects that change together share their choice: the chain with both flipped is planned ahead as one
// neighbour. Two choices flipped in the same frame are two steps away, not planned: that frame draws
// the chain's own passes (right), and the fused program follows.
TEST_F(ChoiceTest, selectsSharingAChoiceFlipAsOne) {
  struct Case {
    const char* what;
    bool shared;
    uint64_t fusedInFlippedFrame;
  };
  for (const Case& c : {Case{"one choice", true, 1u}, Case{"two choices", false, 0u}}) {
    SCOPED_TRACE(c.what);
    auto first = std::make_shared<KXChoice>(2);
    auto second = c.shared ? first : std::make_shared<KXChoice>(2);
    auto a = std::make_shared<KXSelect>(first);
    auto b = std::make_shared<KXSelect>(second);
    auto tint = makeFilter(context, tintKernel(c.shared ? 1 : 2), {"input"});
    tint->setInput("input", pattern);
    a->setAlternative(0, pattern);
    a->setAlternative(1, fader(pattern, 0.25));
    b->setAlternative(0, KXColor::colorWithRed(0.1, 0.2, 0.3));
    b->setAlternative(1, tint);
    auto tail = makeFilter(context, averageKernel(), {"a", "b", "c"});
    tail->setInput("a", a);
    tail->setInput("b", b);
    tail->setInput("c", pattern);
    ASSERT_TRUE(awaitBuilder());
    settle(tail);
    const uint64_t builtInFrames = context->programsBuiltInFrames();

    first->setIndex(1);
    second->setIndex(1);
    const QImage flipped = frame(tail);
    EXPECT_EQ(context->passesInLastFrame().fused, c.fusedInFlippedFrame);
    EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames);
    EXPECT_LE(largestDifference(flipped, unfused(tail)), 1);
    settle(tail);
    EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "then fused";
    EXPECT_EQ(context->passesInLastFrame().unfused, 0u);
  }
}

// Three choices of three: six neighbours, planned at most `budget` a frame's end, every one built.
TEST_F(ChoiceTest, planningAheadKeepsToItsBudgetAFrame) {
  for (size_t budget : {1u, 2u}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    context->setAheadChainsPerFrame(budget);
    std::vector<std::shared_ptr<KXChoice>> choices;
    auto tail = makeFilter(context, averageKernel(int(budget)), {"a", "b", "c"});
    for (const char* input : {"a", "b", "c"}) {
      auto choice = std::make_shared<KXChoice>(3);
      auto select = std::make_shared<KXSelect>(choice);
      auto tint = makeFilter(context, tintKernel(int(budget) + 2), {"input"});
      tint->setInput("input", pattern);
      select->setAlternative(0, pattern);
      select->setAlternative(1, fader(pattern, 0.1 + 0.2 * double(choices.size())));
      select->setAlternative(2, tint);
      tail->setInput(input, select);
      choices.push_back(choice);
    }
    ASSERT_TRUE(awaitBuilder());
    const uint64_t queuedBefore = context->aheadChainsQueued();
    frame(tail);  // the tail's first draw, a pass of its own
    tail->setNeedsRedraw(true);
    frame(tail);  // the chain met: its six neighbours wait, the frame's end plans `budget` of them
    size_t waiting = context->aheadChainsWaiting();
    EXPECT_EQ(waiting, 6u - budget);
    while (waiting > 0) {
      frame(tail);
      EXPECT_EQ(context->aheadChainsWaiting(), waiting > budget ? waiting - budget : 0u);
      waiting = context->aheadChainsWaiting();
    }
    EXPECT_LE(context->mostAheadWalksInOneFrame(), budget);
    EXPECT_EQ(context->aheadChainsQueued() - queuedBefore, 6u);
    settle(tail);
    const uint64_t builtInFrames = context->programsBuiltInFrames();
    for (auto& choice : choices) {
      for (size_t to : {1u, 2u}) {
        choice->setIndex(to);
        frame(tail);
        EXPECT_EQ(context->passesInLastFrame().fused, 1u) << "a neighbour";
        EXPECT_EQ(context->passesInLastFrame().unfused, 0u);
      }
      choice->setIndex(0);
      frame(tail);
      ASSERT_TRUE(awaitBuilder());
    }
    EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames);
    EXPECT_LE(context->mostAheadWalksInOneFrame(), budget);
  }
}

// The builder held (a compile that takes long): the flipped frame and those after draw the chain's own
// passes with the fused picture; once let go, the program planned ahead takes over.
TEST_F(ChoiceTest, aFlipWhileTheBuilderIsHeldDrawsTheChainsOwnPassesUntilItsProgramArrives) {
  auto choice = std::make_shared<KXChoice>(2);
  auto select = std::make_shared<KXSelect>(choice);
  auto level = fader(pattern, 0.5);
  select->setAlternative(0, pattern);
  select->setAlternative(1, level);
  auto tail = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
  tail->setInput(select);
  ASSERT_TRUE(awaitBuilder());
  frame(tail);  // the tail's first draw, a pass of its own
  // Held before the chain is met: the builder's threads would otherwise build the neighbour before the flip.
  context->setProgramBuilderHeld(true);
  tail->setNeedsRedraw(true);
  frame(tail);  // the chain met: its program and its neighbour's are queued
  for (int i = 0; i < 3; ++i) frame(tail);
  ASSERT_GE(context->programBuildsOutstanding(), 1u);
  const uint64_t builtInFrames = context->programsBuiltInFrames();

  choice->setIndex(1);
  std::vector<QImage> held;
  for (int i = 0; i < 4; ++i) {
    level->setControl(0.5 + 1e-7 * i);  // every frame draws again
    held.push_back(frame(tail));
    EXPECT_EQ(context->passesInLastFrame().fused, 0u) << "held frame " << i;
    EXPECT_GE(context->passesInLastFrame().unfused, 1u) << "held frame " << i;
  }
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames) << "no frame built the program itself";

  context->setProgramBuilderHeld(false);
  ASSERT_TRUE(awaitBuilder());
  level->setControl(0.5 + 1e-7 * 5);
  const QImage fused = frame(tail);
  EXPECT_EQ(context->passesInLastFrame().fused, 1u);
  EXPECT_EQ(context->passesInLastFrame().unfused, 0u);
  EXPECT_EQ(context->programsBuiltInFrames(), builtInFrames);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_LE(largestDifference(held[i], fused), 1) << "held frame " << i;
  EXPECT_NEAR(pixelAt(fused, 31, 15).r, 0.5 * (31.5 / 32.0) * 255.0, 1.5) << "the faded pattern's brightest channel";
}

// An alternative whose kernel did not load (a kernel file missing from the installation) draws nothing;
// planning the chain it ends ahead plans nothing and the frames go on (it used to crash the render thread).
TEST_F(ChoiceTest, anAlternativeWithoutAKernelIsPlannedAheadAsNoChain) {
  auto choice = std::make_shared<KXChoice>(2);
  auto select = std::make_shared<KXSelect>(choice);
  auto broken = makeFilter(context, "", {"input"});
  broken->setInput("input", pattern);
  select->setAlternative(0, fader(pattern, 0.5));
  select->setAlternative(1, broken);
  ASSERT_TRUE(awaitBuilder());
  // The select is the frame's end, so no chain walks through it: from its second frame on it plans the
  // chains its other alternatives end.
  for (int i = 0; i < 4; ++i) {
    select->selected()->asFilter()->setNeedsRedraw(true);
    frame(select);
  }
  EXPECT_EQ(context->aheadChainsWaiting(), 0u);
  choice->setIndex(1);
  const QImage nothing = frame(select);
  EXPECT_EQ(pixelAt(nothing, 3, 3).r, 0) << "a filter without a kernel draws black";
}
