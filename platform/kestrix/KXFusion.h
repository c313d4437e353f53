// Fusion of pointwise filter chains (layer internal). A plan is the set of pointwise filters that
// feed one filter (the tail) through pointwise filters only, in an order where every stage comes
// after the stages it reads, plus the leaves (images drawn as usual: non-pointwise filters,
// images, colours) they read. A fused program evaluates every stage per pixel and writes only the
// tail's output. Where the unfused chain stores a stage's result in a working-format texture the
// fused program rounds the same way (8 bits for RGBA8), so both paths agree to 1/255.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kestrix/KXTypes.h"

class KXContext;
class KXFilter;
class KXImage;
class KXProgram;

struct KXFusedProgram {
  std::vector<uint64_t> signature;
  std::unique_ptr<KXProgram> program;  // null when the fused text failed to build
  std::vector<KXGLint> leafLocations;
  std::vector<std::vector<KXGLint>> controlLocations;
  std::vector<std::vector<KXGLint>> vectorLocations;
  KXGLint contextDimensions = -1;
  uint64_t lastUsedFrame = 0;
};

struct KXFusionPlan {
  static constexpr size_t kMaxStages = 16;
  static constexpr size_t kMaxLeaves = 16;

  struct Slot {
    enum Kind : uint8_t { Stage, Leaf };
    Kind kind;
    int index;
  };
  struct Stage {
    KXFilter* filter;
    size_t firstSlot;
  };

  std::vector<Stage> stages;
  std::vector<Slot> inputSlots;
  std::vector<std::shared_ptr<KXImage>> leaves;
  std::vector<uint64_t> signature;
  std::vector<uint64_t> key;
  uint64_t signatureHash = 0;

  // Walks the graph behind `tail`; false when it cannot run fused this frame.
  bool build(KXFilter& tail, KXContext& context, KXSize outputSize);
  // Drops the leaves' pictures and the walk's marks.
  void reset();
  // The cached fused program for this plan's signature, generated on first use.
  KXFusedProgram* program(KXContext& context);

 private:
  int visit(KXFilter& filter, KXContext& context, KXSize outputSize);
  static std::string generate(const KXFusionPlan& plan, KXPixelFormat workingFormat);
  std::vector<KXFilter*> visited_;
  bool failed_ = false;
};
