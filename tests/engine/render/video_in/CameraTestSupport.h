// Camera frames for the GL tests: the test pattern laid out in memory the way a camera hands it
// over, and the comparison of a picture read back with that pattern.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXDrawable.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageConversion.h"
#include "tests/platform/pipewire/TestPattern.h"

#include <QImage>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

inline HZXCameraPixelFormat cameraFormatOf(PWPixelFormat format) {
  switch (format) {
    case PWPixelFormat::RGBA: return HZXCameraPixelFormat::RGBA;
    case PWPixelFormat::BGRA: return HZXCameraPixelFormat::BGRA;
    case PWPixelFormat::RGBx: return HZXCameraPixelFormat::RGBX;
    case PWPixelFormat::BGRx: return HZXCameraPixelFormat::BGRX;
    case PWPixelFormat::NV12: return HZXCameraPixelFormat::NV12;
    case PWPixelFormat::YUY2: return HZXCameraPixelFormat::YUYV;
    case PWPixelFormat::I420: return HZXCameraPixelFormat::I420;
  }
  return HZXCameraPixelFormat::Unknown;
}

// Frame `frame` of the pattern in `format`, in memory the frame keeps alive.
inline std::shared_ptr<HZXCameraFrame> patternFrame(PWPixelFormat format, int width, int height, size_t extraRowBytes,
                                                    uint64_t frameIndex) {
  const PWVideoLayout layout = PWVideoLayout::make(format, width, height, extraRowBytes);
  auto memory = std::make_shared<std::vector<uint8_t>>(layout.size);
  test_pattern::writeFrame(memory->data(), layout, frameIndex);
  auto frame = std::make_shared<HZXCameraFrame>();
  frame->format = cameraFormatOf(format);
  frame->width = width;
  frame->height = height;
  frame->planeCount = layout.planeCount;
  for (int i = 0; i < layout.planeCount; ++i) {
    const auto& plane = layout.planes[size_t(i)];
    frame->planes[size_t(i)] = {memory->data() + plane.offset, plane.bytesPerRow, layout.size - plane.offset};
  }
  frame->keepAlive = memory;
  return frame;
}

// The drawable as an sRGB picture, row 0 at the top.
inline QImage readBack(KXContext& context, const std::shared_ptr<KXDrawable>& linear) {
  auto toSRGB = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context.shared_from_this());
  toSRGB->setInput(linear);
  return imageWithKXImage(context, toSRGB->drawWithContext(context));
}

// The largest channel difference from the pattern's frame `frameIndex` over the picture.
inline int worstDifference(const QImage& image, uint64_t frameIndex) {
  int worst = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb got = image.pixel(x, y);
      const auto want = test_pattern::rgbAt(x, y, frameIndex);
      worst = std::max({worst, std::abs(qRed(got) - want[0]), std::abs(qGreen(got) - want[1]),
                        std::abs(qBlue(got) - want[2])});
    }
  }
  return worst;
}
