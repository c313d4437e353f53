// The sRGB conversions against the standard curve, each way and there and back.
#include "platform/kestrix/KXFilterConvertFromSRGB.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "tests/platform/kestrix/KXTestSupport.h"

namespace {
// Checks the two conversion filters against these CPU versions of the curve. The fixture uploads a
// 256x1 ramp and sizes the context to match, so each column tests one value. One test decodes the
// ramp, one encodes a linear ramp made by a kernel, and the last chains both filters and expects
// the ramp back, unfused and fused.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSRGB(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
}  // namespace

class SRGBConversionTest : public KestrixTest {
 protected:
  void SetUp() override {
    KestrixTest::SetUp();
    context->setDimensions(KXSize{256, 1});
    std::vector<uint8_t> ramp;
    // Green runs against red and blue, so column 10 holds 10, 245, 10 and a mixed-up channel
    // shows.
    for (int i = 0; i < 256; ++i) ramp.insert(ramp.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i), 255});
    texture = uploadTexture(*context, 256, 1, ramp);
    image = KXOpenGLTextureAdapter::adapterWithContext(context)->convertTexture(texture, KXSize{256, 1});
  }
  void TearDown() override {
    // Deleting needs the context, which the base TearDown drops.
    deleteTexture(*context, texture);
    KestrixTest::TearDown();
  }
  KXGLuint texture = 0;
  std::shared_ptr<KXImage> image;
};

TEST_F(SRGBConversionTest, fromSRGBFollowsTheStandardCurveWithin1Of255) {
  auto fromSRGB = KXFilter::filterWithContext<KXFilterConvertFromSRGB>(context);
  fromSRGB->setInput(image);
  QImage out = read(fromSRGB);
  for (int i = 0; i < 256; ++i) {
    expectNear(pixelAt(out, i, 0), toLinear(i / 255.0), toLinear((255 - i) / 255.0), toLinear(i / 255.0), 1,
               "sRGB value " + std::to_string(i));
  }
}

TEST_F(SRGBConversionTest, toSRGBFollowsTheStandardCurveWithin1Of255) {
  auto linearRamp = makeFilter(context, "void main() { kx_output = vec3(kx_location.x / 256.0); }");
  auto toSRGBFilter = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
  toSRGBFilter->setInput(linearRamp);
  auto output = toSRGBFilter->drawWithContext(*context);
  EXPECT_EQ(output->format(), KXPixelFormat::RGBA8) << "the renderer's sRGB picture is 8 bits";
  QImage out = imageWithKXImage(*context, output);
  for (int i = 0; i < 256; ++i) {
    // Columns are sampled at their centres: column 0 is 0.5/256, on the straight part of the
    // curve, and encodes to about 6.4 of 255.
    const double expected = toSRGB((i + 0.5) / 256.0);
    expectNear(pixelAt(out, i, 0), expected, expected, expected, 1, "linear value at " + std::to_string(i));
  }
}

TEST_F(SRGBConversionTest, fromAndBackToSRGBReturnsEveryValueWithin1Of255) {
  for (bool fusion : {false, true}) {
    context->setFusionEnabled(fusion);
    auto fromSRGB = KXFilter::filterWithContext<KXFilterConvertFromSRGB>(context);
    fromSRGB->setInput(image);
    auto back = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
    back->setInput(fromSRGB);
    read(back);  // first frame
    // A filter's first draw takes its own pass, so only a second draw can fuse; marking both
    // filters makes the whole chain run again.
    back->setNeedsRedraw(true);
    fromSRGB->setNeedsRedraw(true);
    QImage out = read(back);
    for (int i = 0; i < 256; ++i) {
      const Rgb p = pixelAt(out, i, 0);
      // Dark values need more than 8 bits between the filters: 5 decodes to 5/12.92, about 0.39 of
      // a step, which 8 bits would round to 0.
      EXPECT_NEAR(p.r, i, 1) << "value " << i << (fusion ? " fused" : " unfused");
      EXPECT_NEAR(p.g, 255 - i, 1) << "value " << 255 - i << (fusion ? " fused" : " unfused");
    }
  }
}
