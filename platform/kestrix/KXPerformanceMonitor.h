// Measures the GPU time of each frame (between two KXContext::flush calls) with timer queries,
// read a few frames late so the render thread never waits for them. One monitor per context.
// Created and used on the render thread; off until enabled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/kestrix/KXTypes.h"

class KXContext;

class KXPerformanceMonitor {
 public:
  explicit KXPerformanceMonitor(const std::shared_ptr<KXContext>& context);  // initWithContext:
  ~KXPerformanceMonitor();
  KXPerformanceMonitor(const KXPerformanceMonitor&) = delete;
  KXPerformanceMonitor& operator=(const KXPerformanceMonitor&) = delete;

  // The target/action pair: called on the render thread whenever a new result is in.
  void setAction(std::function<void(KXPerformanceMonitor&)> action) { action_ = std::move(action); }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // GPU nanoseconds of the latest measured frame; 0 before the first.
  uint64_t latestRestults() const { return latest_; }
  uint64_t latestResults() const { return latest_; }

  // Called by the context at every flush.
  void frameFlushed();

 private:
  static constexpr size_t kQueries = 4;

  std::weak_ptr<KXContext> context_;
  std::function<void(KXPerformanceMonitor&)> action_;
  bool enabled_ = false;
  bool created_ = false;
  bool running_ = false;
  std::array<KXGLuint, kQueries> queries_{};
  std::array<bool, kQueries> pending_{};
  size_t next_ = 0;     // the query to begin next
  size_t oldest_ = 0;   // the oldest pending query
  size_t active_ = 0;   // the query running now
  uint64_t latest_ = 0;
};
