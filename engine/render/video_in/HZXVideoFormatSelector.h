// Picks the capture format for a rendering size: the format whose size is nearest (by the sum of
// the width and height differences), then the one whose frame rate comes nearest the desired rate
// (60 unless set). A format's rate is the desired one clamped into its best frame-rate range; a
// format without ranges, with a size of zero or beyond a texture, or in a pixel format Vexel does
// not read is passed over. On a full tie the earlier format stays. Plain logic; any one thread.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"

#include <QSizeF>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

struct HZXCameraFormat {
  int width = 0;
  int height = 0;
  HZXCameraPixelFormat pixelFormat = HZXCameraPixelFormat::Unknown;
  bool decodedBySystem = false;  // compressed formats the capture layer decodes into one we read
  std::vector<std::pair<double, double>> frameRateRanges;  // (minimum, maximum), frames per second
};

class HZXVideoFormatSelector {
 public:
  void setDesiredResolution(QSizeF size) { desiredResolution_ = size; }
  void setDesiredFrameRate(double rate) { desiredFrameRate_ = rate; }
  QSizeF desiredResolution() const { return desiredResolution_; }
  double desiredFrameRate() const { return desiredFrameRate_; }

  // The index of the chosen format; none when no format qualifies.
  std::optional<size_t> pickBestFormat(const std::vector<HZXCameraFormat>& formats);
  void evaluateFormat(const HZXCameraFormat& format, size_t index);
  // The rate credited to a format; none without ranges.
  std::optional<double> frameRateOf(const HZXCameraFormat& format) const;
  bool isBestResolution(QSizeF size, double frameRate) const;

  bool hasFoundBestFormat() const { return hasFoundBestFormat_; }
  std::optional<size_t> bestFormat() const { return bestFormat_; }
  double bestFrameRate() const { return bestFrameRate_; }
  QSizeF bestResolution() const { return bestResolution_; }

 private:
  bool hasFoundBestFormat_ = false;
  double desiredFrameRate_ = 60.0;
  std::optional<size_t> bestFormat_;
  double bestFrameRate_ = 0.0;
  QSizeF desiredResolution_{640, 480};
  QSizeF bestResolution_{0, 0};
};
