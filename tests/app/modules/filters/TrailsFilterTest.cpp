// The trails filter frame by frame: a moving dot's trace decays by `control` per frame, holds at
// 1, is not kept at 0, the feedback starts over after 0 and after frames it was not drawn in; the chain
// feeding it fuses into its pass, and a pointwise reader draws it in the reader's pass, with the same
// pictures.
#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterTrails.h"
#include "platform/kestrix/KXAffineTransform.h"
#include "platform/kestrix/KXFilterTransform.h"
#include "platform/kestrix/KXImageAccumulator.h"
#include "tests/app/modules/filters/DotFilter.h"
#include "tests/app/modules/filters/FilterTestSupport.h"

namespace {

using Dot = vexel_test::DotFilter;

}  // namespace

class TrailsFilterTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    dot = make<Dot>();
    trails = make<VexelFilterTrails>();
    trails->setInput(dot);
  }
  // One frame of the renderer: draw, then end the frame.
  Floats frame(int x, int y, const std::shared_ptr<KXDrawable>& tail = nullptr) {
    dot->moveTo(x, y);
    const auto out = draw(tail ? tail : trails);
    context->flush();
    return out;
  }
  std::shared_ptr<Dot> dot;
  std::shared_ptr<VexelFilterTrails> trails;
};

TEST_F(TrailsFilterTest, aMovingDotLeavesATraceThatDecaysByTheControlEachFrame) {
  trails->setControl(0.5);
  frame(1, 1);
  frame(3, 1);
  const auto third = frame(5, 1);
  expectRgb(third.at(5, 1), 1, 1, 1, kHalf, "this frame's dot");
  expectRgb(third.at(3, 1), 0.5, 0.5, 0.5, kHalf, "one frame old");
  expectRgb(third.at(1, 1), 0.25, 0.25, 0.25, kHalf, "two frames old");
  expectRgb(third.at(7, 7), 0, 0, 0, kHalf, "never lit");
  const auto fourth = frame(5, 5);
  expectRgb(fourth.at(1, 1), 0.125, 0.125, 0.125, kHalf, "three frames old");
}

TEST_F(TrailsFilterTest, atOneTheTraceHoldsAndAStillPictureStaysItself) {
  trails->setControl(1.0);
  frame(0, 0);
  frame(2, 0);
  for (int i = 0; i < 5; ++i) frame(4, 4);
  const auto out = frame(6, 6);
  for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {4, 4}, {6, 6}}) expectRgb(out.at(x, y), 1, 1, 1, kHalf, "held");
  expectRgb(out.at(1, 0), 0, 0, 0, kHalf, "between the dots");
}

TEST_F(TrailsFilterTest, atZeroTheInputPassesAndTheFeedbackStartsOverFromIt) {
  trails->setControl(0.5);
  frame(1, 1);
  trails->setControl(0.0);
  dot->moveTo(3, 3);
  const auto passed = trails->drawWithContext(*context);
  EXPECT_EQ(passed, dot->drawWithContext(*context)) << "control 0 hands the input's picture through";
  EXPECT_EQ(readFloats(passed).at(1, 1).r, 0.0f) << "no trace at 0";
  context->flush();
  // Back on: the feedback is the last input, not the old trace.
  trails->setControl(0.5);
  const auto out = frame(5, 5);
  expectRgb(out.at(1, 1), 0, 0, 0, kHalf, "the trace before the 0 is gone");
  expectRgb(out.at(3, 3), 0.5, 0.5, 0.5, kHalf, "the frame drawn at 0 fades on");
}

// A module that chooses its input instead of the trails (KXSelect) does not draw them: the feedback still
// holds the trace of the last frame they were drawn in. Drawn again after one frame or more without them,
// the trace starts over from the input (the old trace is not shown), drawn on their own or in a pointwise
// reader's pass.
TEST_F(TrailsFilterTest, afterFramesItWasNotDrawnInTheTraceStartsOverFromTheInput) {
  struct Case {
    const char* what;
    bool inReadersPass;
    int framesWithout;
  };
  for (const Case& c : {Case{"on their own, one frame without", false, 1}, Case{"on their own, three frames without", false, 3},
                       Case{"in a reader's pass, one frame without", true, 1}}) {
    SCOPED_TRACE(c.what);
    auto moving = make<Dot>();
    auto t = make<VexelFilterTrails>();
    t->setInput(moving);
    t->setControl(1.0);  // the trace stays
    std::shared_ptr<KXFilter> tail = t;
    if (c.inReadersPass) {
      auto tint = make<VexelFilterColorizer>();
      tint->setInput(t);
      tint->setRFactor(1.0);
      tint->setGFactor(1.0);
      tint->setBFactor(1.0);
      tail = tint;
    }
    const auto frameAt = [&](int x) {
      moving->moveTo(x, 1);
      const auto out = draw(tail);
      context->flush();
      return out;
    };
    frameAt(1);
    frameAt(3);
    const auto on = frameAt(5);
    expectRgb(on.at(1, 1), 1, 1, 1, kHalf, "the trace, held");
    if (c.inReadersPass) {
      EXPECT_EQ(context->passesInLastFrame().fused + context->passesInLastFrame().unfused, 1u) << "one pass";
    }
    for (int i = 0; i < c.framesWithout; ++i) context->flush();  // frames that drew the input instead
    const auto back = frameAt(7);
    for (int x : {1, 3, 5}) expectRgb(back.at(x, 1), 0, 0, 0, kHalf, "the old trace at " + std::to_string(x) + " is gone");
    expectRgb(back.at(7, 1), 1, 1, 1, kHalf, "this frame's input");
    const auto next = frameAt(2);
    expectRgb(next.at(7, 1), 1, 1, 1, kHalf, "the new trace builds up");
    expectRgb(next.at(5, 1), 0, 0, 0, kHalf, "the old trace stays gone");
    if (c.inReadersPass) {
      EXPECT_EQ(context->passesInLastFrame().fused + context->passesInLastFrame().unfused, 1u) << "still one pass";
    }
  }
}

// A pointwise filter reading the trails draws them in its own pass (their picture written beside its
// output, in the trails' own texture), frame after frame: the reader's pictures and the trails' kept
// pictures are those of the unfused filters, and a frame is one pass. A remapping reader samples the
// trails away from the pixel: they take a pass of their own again.
TEST_F(TrailsFilterTest, aReaderDrawsThemInItsPassAndTheyKeepTheUnfusedPicture) {
  EXPECT_EQ(trails->inputNames(), (std::vector<std::string>{"input", "feedbackIn"}));
  EXPECT_EQ(trails->controlNames(), std::vector<std::string>{"control"});
  struct Frames {
    std::vector<Floats> read, kept;
    std::vector<KXContext::FramePasses> passes;
    std::vector<uint64_t> ownPasses;
  };
  auto run = [&](bool fused, bool remapping) {
    context->setFusionEnabled(fused);
    auto moving = make<Dot>();
    auto t = make<VexelFilterTrails>();
    t->setInput(moving);
    t->setControl(0.5);
    std::shared_ptr<KXFilter> reader;
    if (remapping) {
      auto shift = make<KXFilterTransform>();
      shift->setInput(t);
      shift->setTransform(KXAffineTransform::translation(1, 0));
      reader = shift;
    } else {
      auto tint = make<VexelFilterColorizer>();
      tint->setInput(t);
      tint->setRFactor(1.0);
      tint->setGFactor(0.5);
      tint->setBFactor(0.0);
      reader = tint;
    }
    Frames frames;
    for (int i = 0; i < 5; ++i) {
      moving->moveTo(1 + i, 1 + (i % 2));
      const uint64_t own = t->passCount();
      frames.read.push_back(draw(reader));
      frames.kept.push_back(readFloats(t->cachedOutput()));
      // The frame's end takes the picture again for a feedback port: the same one, no pass.
      EXPECT_EQ(t->drawWithContext(*context), t->cachedOutput());
      context->flush();
      frames.passes.push_back(context->passesInLastFrame());
      frames.ownPasses.push_back(t->passCount() - own);
      EXPECT_EQ(t->feedbackIn()->image(), t->cachedOutput()) << "frame " << i << ": one feedback picture, the last";
    }
    return frames;
  };
  auto same = [](const Floats& a, const Floats& b, const std::string& what) {
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    EXPECT_TRUE(a.rgba == b.rgba) << what;
  };
  for (bool remapping : {false, true}) {
    const Frames unfused = run(false, remapping);
    const Frames fused = run(true, remapping);
    for (size_t f = 0; f < fused.read.size(); ++f) {
      const std::string frame = std::string(remapping ? "remapping" : "pointwise") + " reader, frame " + std::to_string(f);
      same(fused.kept[f], unfused.kept[f], frame + ": the trails' picture");
      same(fused.read[f], unfused.read[f], frame + ": the reader's picture");
      if (f == 0) continue;
      EXPECT_EQ(fused.passes[f].fused + fused.passes[f].unfused, remapping ? 2u : 1u) << frame;
      EXPECT_EQ(fused.ownPasses[f], remapping ? 1u : 0u) << frame << ": the trails' own passes";
    }
    if (!remapping) {
      expectRgb(fused.read.back().at(5, 1), 1, 0.5, 0, kHalf, "this frame's dot, tinted");
      expectRgb(fused.read.back().at(4, 2), 0.5, 0.25, 0, kHalf, "last frame's, tinted");
      expectRgb(fused.read.back().at(3, 1), 0.25, 0.125, 0, kHalf, "two frames old, tinted");
    }
  }
}

TEST_F(TrailsFilterTest, aSecondDrawInTheSameFrameAnswersThePictureWithoutFeedingBackTwice) {
  trails->setControl(0.5);
  frame(1, 1);
  dot->moveTo(3, 1);
  const uint64_t passes = trails->passCount();
  const auto first = trails->drawWithContext(*context);
  const auto second = trails->drawWithContext(*context);
  EXPECT_EQ(first, second);
  EXPECT_EQ(trails->passCount(), passes + 1) << "one pass per frame";
  context->flush();
  const auto next = frame(5, 1);
  expectRgb(next.at(1, 1), 0.25, 0.25, 0.25, kHalf, "two frames old: decayed twice, once per frame");
}

// The pointwise chain feeding the trails runs in the trails' own pass, frame after frame, with the
// pictures the unfused chain gives; the trails still keep their picture for the next frame.
TEST_F(TrailsFilterTest, theChainFeedingItFusesIntoItsPassWithTheUnfusedPictures) {
  auto run = [&](bool fused) {
    context->setFusionEnabled(fused);
    auto moving = make<Dot>();
    auto tint = make<VexelFilterColorizer>();
    tint->setInput(moving);
    tint->setRFactor(1.0);
    tint->setGFactor(0.75);
    tint->setBFactor(0.5);
    auto t = make<VexelFilterTrails>();
    t->setInput(tint);
    t->setControl(0.6);
    std::vector<Floats> frames;
    for (int i = 0; i < 5; ++i) {
      moving->moveTo(1 + i, 2 + (i % 2));
      frames.push_back(draw(t));
      context->flush();
      if (i > 0) {
        EXPECT_EQ(context->passesInLastFrame().fused, fused ? 1u : 0u) << "frame " << i;
        EXPECT_EQ(context->passesInLastFrame().unfused, fused ? 0u : 3u) << "frame " << i;
      }
    }
    EXPECT_EQ(t->feedbackIn()->image(), t->cachedOutput());
    return frames;
  };
  const auto unfused = run(false);
  const auto fused = run(true);
  for (size_t f = 0; f < fused.size(); ++f) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const Rgbf u = unfused[f].at(x, y);
        expectRgb(fused[f].at(x, y), u.r, u.g, u.b, 1e-6,
                  "frame " + std::to_string(f) + " at " + std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
  EXPECT_NEAR(fused.back().at(4, 3).g, 0.75 * 0.6, kHalf) << "last frame's dot, tinted and decayed once";
}
