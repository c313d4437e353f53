// Shared pieces of the application filter tests: a GPU context per test, flat and ramp pictures,
// and reading a drawn picture back as floats (rows from the bottom), so values above 1 show.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include "engine/render/HZXFilter.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXOpenGLTextureAdapter.h"

// One colour over the whole context size (a real picture of that size, unlike a 1x1 constant).
class FlatPicture : public HZXFilter {
 public:
  std::string kernelSource() override { return "void main() { kx_output = vec3(kx_r, kx_g, kx_b); }\n"; }
  std::vector<std::string> controlNames() override { return {"r", "g", "b"}; }
  void set(double r, double g, double b) {
    setControl("r", r);
    setControl("g", g);
    setControl("b", b);
  }
};

// Red and green are the pixel's position over the context size, blue `blue`: a picture whose
// sampled value tells where it was sampled (bilinear sampling keeps a linear picture exact).
class PositionPicture : public HZXFilter {
 public:
  std::string kernelSource() override {
    return "void main() { kx_output = vec3(kx_location / kx_contextDimensions, kx_blue); }\n";
  }
  std::vector<std::string> controlNames() override { return {"blue"}; }
  bool automaticallyCreatesContextDimensionsUniform() override { return true; }
};

struct Rgbf {
  float r, g, b;
};

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = KXContext::contextWithDimensions(KXSize{8, 8});
    ASSERT_TRUE(context) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
    ASSERT_TRUE(context->makeCurrentContext());
  }
  void TearDown() override { context.reset(); }

  template <class T>
  std::shared_ptr<T> make() {
    return KXFilter::filterWithContext<T>(context);
  }
  std::shared_ptr<FlatPicture> flat(double r, double g, double b) {
    auto f = make<FlatPicture>();
    f->set(r, g, b);
    return f;
  }

  // The picture's pixels as floats, row 0 at the bottom.
  struct Floats {
    KXSize size;
    std::vector<float> rgba;
    Rgbf at(int x, int y) const {
      const size_t i = (size_t(y) * size_t(size.width) + size_t(x)) * 4;
      return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
  };
  Floats readFloats(const std::shared_ptr<KXImage>& image) {
    Floats out;
    out.size = image->dimensions();
    out.rgba.assign(size_t(out.size.width) * size_t(out.size.height) * 4, 0.0f);
    auto& gl = context->functions();
    context->executeOpenGLNoContextSwitch([&] {
      gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
      gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
      gl.glActiveTexture(GL_TEXTURE0);
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, image->texture());
      gl.glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, out.rgba.data());
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    });
    return out;
  }
  Floats draw(const std::shared_ptr<KXDrawable>& drawable) { return readFloats(drawable->drawWithContext(*context)); }

  std::shared_ptr<KXContext> context;
};

inline void expectRgb(const Rgbf& got, double r, double g, double b, double tolerance, const std::string& what) {
  EXPECT_NEAR(got.r, r, tolerance) << what << " (red)";
  EXPECT_NEAR(got.g, g, tolerance) << what << " (green)";
  EXPECT_NEAR(got.b, b, tolerance) << what << " (blue)";
}

// Half floats hold about three decimal digits; values up to 2 are within this of the exact ones.
constexpr double kHalf = 2e-3;
