/*
 * Scans the formats in order and keeps the best so far in members. Each format that passes the
 * checks is credited with a rate from its ranges, then compared with the kept one by size distance
 * and, when those are equal, by rate distance. The desired size and rate must be set before the
 * scan, since the comparisons read them.
 */
#include "engine/render/video_in/HZXVideoFormatSelector.h"

#include <algorithm>
#include <cmath>

std::optional<size_t> HZXVideoFormatSelector::pickBestFormat(const std::vector<HZXCameraFormat>& formats) {
  for (size_t i = 0; i < formats.size(); ++i) evaluateFormat(formats[i], i);
  return bestFormat_;
}

std::optional<double> HZXVideoFormatSelector::frameRateOf(const HZXCameraFormat& format) const {
  const double wanted = desiredFrameRate_;
  std::optional<double> rate;
  for (const auto& [minimum, maximum] : format.frameRateRanges) {
    // The negated test also skips a maximum that is NaN.
    if (!(maximum > 0.0) || maximum < minimum) continue;  // not a range a camera can run at
    const double r = std::min(std::max(wanted, minimum), maximum);
    if (r == wanted) return wanted;
    // With 60 wanted, the ranges (1, 30) and (50, 55) clamp to 30 and 55, and 55 is kept.
    if (!rate || std::abs(wanted - r) < std::abs(wanted - *rate)) rate = r;
  }
  return rate;
}

void HZXVideoFormatSelector::evaluateFormat(const HZXCameraFormat& format, size_t index) {
  if (format.width <= 0 || format.height <= 0) return;
  if (format.width > HZXCameraFrame::kMaximumSide || format.height > HZXCameraFrame::kMaximumSide) return;
  if (format.pixelFormat == HZXCameraPixelFormat::Unknown && !format.decodedBySystem) return;
  const std::optional<double> rate = frameRateOf(format);
  if (!rate) return;
  const QSizeF size(format.width, format.height);
  if (!isBestResolution(size, *rate)) return;
  bestResolution_ = size;
  bestFrameRate_ = *rate;
  hasFoundBestFormat_ = true;
  bestFormat_ = index;
}

bool HZXVideoFormatSelector::isBestResolution(QSizeF size, double frameRate) const {
  if (!hasFoundBestFormat_) return true;
  // For a desired 640 x 480, 1280 x 720 is 640 + 240 = 880 away and 320 x 240 is 320 + 240 = 560
  // away, so the smaller one wins.
  auto distance = [&](QSizeF s) {
    return std::abs(s.width() - desiredResolution_.width()) + std::abs(s.height() - desiredResolution_.height());
  };
  const double mine = distance(size);
  const double best = distance(bestResolution_);
  if (mine < best) return true;
  if (mine > best) return false;
  return std::abs(desiredFrameRate_ - frameRate) < std::abs(desiredFrameRate_ - bestFrameRate_);
}
