// The kaleidoscope filter over a position picture (each sample's value tells where it was taken):
// pass-through, rotation, mirrored sectors, mirroring at the edges, also with the picture's filter
// fused into it (run where the fold sends), and no not-a-number anywhere, also below one division
// and at the centre itself.
#include <cmath>

#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "platform/kestrix/KXVector2.h"
#include "tests/app/modules/filters/FilterTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Sample {
  int x, y;       // output pixel, y from the bottom row
  double px, py;  // where it samples the input, in pixels
};

}  // namespace

class KaleidoscopeFilterTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    position = make<PositionPicture>();
    position->setControl("blue", 0.25);
  }
  std::shared_ptr<VexelFilterKaleidoscope> kaleidoscope(double count, double angle, double cx, double cy) {
    auto k = make<VexelFilterKaleidoscope>();
    k->setInput(position);
    k->setCount(count);
    k->setAngle(angle);
    k->setCenter(cx, cy);
    return k;
  }
  std::shared_ptr<PositionPicture> position;
};

TEST_F(KaleidoscopeFilterTest, samplesWhereTheFoldSends) {
  struct Case {
    const char* what;
    double count, angle, cx, cy;
    std::vector<Sample> samples;
  };
  const Case cases[] = {
      {"no divisions: the input itself, whatever the angle", 0, 1.0, 4, 4, {{2, 5, 2.5, 5.5}, {7, 0, 7.5, 0.5}}},
      // A quarter turn: d = L - C goes to (-d.y, d.x).
      {"0.5: a plain quarter turn", 0.5, 0.5 * kPi, 4, 4, {{1, 2, 5.5, 1.5}, {6, 6, 1.5, 6.5}}},
      // Two wedges: the direction t maps to |t mod pi - pi/2|, so (0.5, 1.5) and (1.5, 0.5) swap.
      {"two divisions mirror each wedge about its middle",
       2,
       0,
       4,
       4,
       {{4, 5, 5.5, 4.5}, {5, 4, 4.5, 5.5}, {2, 2, 5.5, 5.5}, {1, 5, 5.5, 6.5}}},
      // 4.25: four wedges turned 45 degrees; d = (2.5, 0.5) turns by 45 degrees to (1.41421, 2.12132),
      // and d = (0.5, 2.5), its mirror in the wedge, lands on the same point.
      {"4.25: four mirrored sectors turned 45 degrees",
       4.25,
       0.25 * kPi,
       4,
       4,
       {{6, 4, 5.41421, 6.12132}, {4, 6, 5.41421, 6.12132}, {6, 5, 4.70711, 6.82843}}},
      // Past an edge the position mirrors back: x = -3.5 is read at 8 - 4.5 = 3.5, x = 11.5 at 4.5.
      {"mirrored at the left edge", 0.5, 0.5 * kPi, 2, 2, {{7, 7, 3.5, 7.5}, {7, 1, 2.5, 7.5}, {1, 7, 3.5, 1.5}}},
      {"mirrored at the right edge", 0.5, 0.5 * kPi, 6, 6, {{0, 0, 4.5, 0.5}}},
  };
  // Its own pass samples the stored picture; fused, the picture's filter runs where the fold sends.
  for (const bool fused : {false, true}) {
    context->setFusionEnabled(fused);
    for (const auto& c : cases) {
      auto k = kaleidoscope(c.count, c.angle, c.cx, c.cy);
      if (fused) {  // a filter's first draw takes its own pass
        k->drawWithContext(*context);
        context->flush();
        position->setNeedsRedraw(true);
      }
      const uint64_t fusedBefore = context->fusedPassesDrawn();
      const auto out = draw(k);
      EXPECT_EQ(context->fusedPassesDrawn() - fusedBefore, fused ? 1u : 0u) << c.what;
      for (const auto& s : c.samples) {
        const Rgbf v = out.at(s.x, s.y);
        const std::string what = std::string(fused ? "fused, " : "") + c.what + " at (" + std::to_string(s.x) + ", " +
                                 std::to_string(s.y) + ")";
        EXPECT_NEAR(v.r * 8.0, s.px, 0.02) << what << " (x)";
        EXPECT_NEAR(v.g * 8.0, s.py, 0.02) << what << " (y)";
        EXPECT_NEAR(v.b, 0.25, kHalf) << what;
      }
    }
  }
}

TEST_F(KaleidoscopeFilterTest, belowOneDivisionAndAtTheCentreNoPixelIsNotANumber) {
  // An odd size puts the centre on a pixel centre, where the direction is undefined.
  context->setDimensions(KXSize{7, 7});
  for (double count : {0.001, 0.3, 0.999, 1.0, 3.0, 16.0}) {
    const auto out = draw(kaleidoscope(count, 0.3 * kPi, 3.5, 3.5));
    for (float v : out.rgba) ASSERT_TRUE(std::isfinite(v)) << "count " << count;
    EXPECT_NEAR(out.at(3, 3).r * 7.0, 3.5, 0.02) << "the centre samples itself, count " << count;
  }
  // Below one division the picture is the plain rotation: (1, 0) turned by 0.3 pi about the centre.
  const auto out = draw(kaleidoscope(0.3, 0.3 * kPi, 3.5, 3.5));
  const double a = 0.3 * kPi;
  EXPECT_NEAR(out.at(4, 3).r * 7.0, 3.5 + std::cos(a), 0.02);
  EXPECT_NEAR(out.at(4, 3).g * 7.0, 3.5 + std::sin(a), 0.02);
}

TEST_F(KaleidoscopeFilterTest, settingTheCentreRedrawsAndFillsTheCentreVector) {
  auto k = kaleidoscope(0.5, 0.5 * kPi, 4, 4);
  EXPECT_EQ(k->centerVector(), (std::array<double, 2>{4, 4}));
  const auto first = draw(k);
  k->setCenter(2, 2);
  EXPECT_EQ(k->center(), (std::array<double, 2>{2, 2}));
  EXPECT_EQ(k->centerVector(), (std::array<double, 2>{2, 2}));
  const auto second = draw(k);
  EXPECT_NEAR(second.at(7, 1).r * 8.0, 2.5, 0.02) << "the new centre is used on the next draw";
  EXPECT_NE(first.at(7, 1).r, second.at(7, 1).r);
}

TEST_F(KaleidoscopeFilterTest, namesItsInputsControlsAndCentreAndRemapsItsInput) {
  auto k = make<VexelFilterKaleidoscope>();
  EXPECT_EQ(k->inputNames(), std::vector<std::string>{"input"});
  EXPECT_EQ(k->controlNames(), (std::vector<std::string>{"count", "angle"}));
  const auto uniforms = k->otherUniforms();
  ASSERT_EQ(uniforms.size(), 1u);
  EXPECT_EQ(uniforms[0]->name(), "centerVector");
  EXPECT_TRUE(k->automaticallyCreatesContextDimensionsUniform());
  EXPECT_EQ(k->center(), (std::array<double, 2>{0, 0}));
  EXPECT_FALSE(k->isPointwise()) << "it samples away from the pixel";
  k->setInput(position);
  k->drawWithContext(*context);  // builds the kernel's analysis
  EXPECT_TRUE(k->remapsItsInput()) << "it samples its one input where the fold sends, so its input chain fuses into it";
}
