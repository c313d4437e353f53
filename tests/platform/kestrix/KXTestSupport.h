// Shared pieces of the Kestrix GL tests: a context per test, a filter whose kernel and names a test
// sets, textures uploaded from pixels, and reading pixels back (y counted from the bottom row).
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include "platform/kestrix/KXContext.h"
#include "tests/support/VexelPictureDifference.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageConversion.h"
#include "platform/kestrix/KXOpenGLTextureAdapter.h"
#include "platform/kestrix/KXVector2.h"

// x and y over the context's size and their sum's fraction: a picture with detail everywhere, drawn
// pointwise from nothing.
inline constexpr const char* kGradientPatternKernel =
    "void main() {\n"
    "  vec2 p = kx_location / kx_contextDimensions;\n"
    "  kx_output = vec3(p.x, p.y, fract(p.x + p.y));\n"
    "}\n";

// A filter whose kernel and names are set by the test before its first use.
class KernelFilter : public KXFilter {
 public:
  std::string kernel;
  std::vector<std::string> inputs;
  std::vector<std::string> controls;
  std::vector<std::string> vectors;
  bool contextDimensions = false;

  std::string kernelSource() override { return kernel; }
  std::vector<std::string> inputNames() override { return inputs; }
  std::vector<std::string> controlNames() override { return controls; }
  std::vector<std::shared_ptr<KXUniform>> otherUniforms() override {
    std::vector<std::shared_ptr<KXUniform>> result;
    for (const auto& v : vectors) result.push_back(KXVector2::vectorWithName(v));
    return result;
  }
  bool automaticallyCreatesContextDimensionsUniform() override { return contextDimensions; }
};

inline std::shared_ptr<KernelFilter> makeFilter(const std::shared_ptr<KXContext>& context, std::string kernel,
                                                std::vector<std::string> inputs = {},
                                                std::vector<std::string> controls = {}) {
  auto filter = KXFilter::filterWithContext<KernelFilter>(context);
  filter->kernel = std::move(kernel);
  filter->inputs = std::move(inputs);
  filter->controls = std::move(controls);
  return filter;
}

struct Rgb {
  int r, g, b;
};

using vexel_test::largestDifference;

// The pixel at (x, y) with y counted from the bottom row, as 0..255 values.
inline Rgb pixelAt(const QImage& image, int x, int yFromBottom) {
  const QRgb p = image.pixel(x, image.height() - 1 - yFromBottom);
  return {qRed(p), qGreen(p), qBlue(p)};
}

inline void expectNear(const Rgb& got, double r, double g, double b, int tolerance, const std::string& what) {
  EXPECT_NEAR(got.r, r * 255.0, tolerance) << what << " (red)";
  EXPECT_NEAR(got.g, g * 255.0, tolerance) << what << " (green)";
  EXPECT_NEAR(got.b, b * 255.0, tolerance) << what << " (blue)";
}

// A rectangle texture of RGBA8 pixels given in memory order (row 0 first).
inline KXGLuint uploadTexture(KXContext& context, int width, int height, const std::vector<uint8_t>& rgba) {
  auto& gl = context.functions();
  KXGLuint texture = 0;
  context.executeOpenGL([&] {
    gl.glGenTextures(1, &texture);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  });
  return texture;
}

inline void deleteTexture(KXContext& context, KXGLuint texture) {
  context.executeOpenGL([&] { context.functions().glDeleteTextures(1, &texture); });
}

class KestrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = KXContext::contextWithDimensions(KXSize{8, 4});
    ASSERT_TRUE(context) << "no OpenGL 3.3 core context (run under xvfb with QT_QPA_PLATFORM=xcb)";
    ASSERT_TRUE(context->makeCurrentContext());
  }
  void TearDown() override { context.reset(); }

  QImage read(const std::shared_ptr<KXDrawable>& drawable) {
    auto image = drawable->drawWithContext(*context);
    return imageWithKXImage(*context, image);
  }

  // Until the program builder has nothing queued or under way (a generous deadline for a loaded machine).
  bool awaitBuilder() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (context->programBuildsOutstanding() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // One frame: the tail's picture read back, then the frame's end.
  QImage frame(const std::shared_ptr<KXDrawable>& tail) {
    QImage picture = read(tail);
    context->flush();
    return picture;
  }

  std::shared_ptr<KXContext> context;
};
