// Fusion of pointwise filter chains (layer internal). A plan is the set of pointwise filters that
// feed one filter (the tail) through pointwise filters only, in an order where every stage comes
// after the stages it reads, plus the leaves (images drawn as usual: non-pointwise filters,
// images, colours) they read. A fused program evaluates every stage per pixel and writes only the
// tail's output. Each stage reads its inputs where its own pass would: at the pixel, or, when its
// first picture input is a leaf of another size, at that leaf's input coordinates (the stage's
// scaler map, as kx_toInputCoords gives it). Such a stage reads every input through that map, so
// the filters feeding it are drawn as leaves rather than fused into it. Where a fused program keeps a
// stage's value as stored (see below) it rounds the same way the driver does (8 bits for RGBA8; half
// floats to nearest or, where the driver truncates, toward zero).
// A remapping stage (KXKernel.h) opens a region: the stages walked behind it run inside a function of
// the position it samples, called where its kernel samples its input; a stage is read only by stages
// of its own region (a chain read both at the pixel and at sampled positions does not fuse).
// A stage whose filter keeps its own picture (KXFilter::setKeepsItsOwnPicture) runs at the pixel and
// is written too: the program has one more render target per such stage (`kx_keptColor<N>`, location
// N + 1), its value as the filter's own pass would write it.
//
// Rounding between stages: a stage's value is kept as the driver would store it only where it is
// stored or where skipping that would show. Stored: the output and a kept picture (the driver writes
// them), and the value a kept stage's readers see (its own pass's readers read the stored picture). Where
// it would show: every stage a kept picture is computed from, so that picture is the unfused one to the
// bit (it comes back next frame, and a loop through a kernel that wraps or keys widens a last-bit
// difference frame after frame until whole regions differ); an 8-bit working format (a step of 1/255, clamped to 0..1, which steeper stages after
// it widen into visible bands); and a value read by a kernel that steps (compares, wraps, truncates:
// KXKernelInfo::steps), where a value between two stored steps could fall on the other side of its
// step. Between the other stages of a half-float chain a fused program carries full float values:
// within a half's precision of the stored ones (2^-11 of the value), under 1/255 in the pictures drawn. KXContext::setFusedStagesRoundAsStored brings back rounding at
// every stage, to the bit of the unfused path. A stage that only selects among values already as
// stored (the greatest of them, a remapping stage's sample of a rounded chain: KXKernelInfo::selects)
// holds a stored value and is not rounded again, whichever rule asks for it: to the bit all the same.
//
// Specialised programs: a control at a value that makes code dead can be written into the program as
// a constant, so the compiler drops what it decides: a factor of exactly 0 or 1 wherever the kernel
// reads it (x * 1, x * 0, mix at 0 come out as they would at run time); a control the kernel compares
// (a mode, a switch, a count) at a whole number in its comparisons only, so the branches it decides
// fold away while its arithmetic still reads the uniform (folded arithmetic, `2pi / floor(count)`,
// could round otherwise than the run-time one and move a sample or a key's edge by a pixel). Such a program is a program of its own (the
// baked values are part of its signature); the general one, every control a uniform, stays in the
// cache and draws while a setting moves. The plan asks for the specialised program once the set of
// such settings has held for KXContext::specialisationHoldFrames frames, or at once when it exists
// already (specialisationFor).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kestrix/KXTypes.h"

class KXChoice;
class KXContext;
class KXDrawable;
class KXFilter;
class KXImage;
class KXProgram;

struct KXFusedProgram {
  std::vector<uint64_t> signature;
  std::unique_ptr<KXProgram> program;  // null while being built and when the fused text failed to build
  // Being built on the context's program builder (its ticket); the chain's filters draw their own
  // passes meanwhile.
  bool pending = false;
  uint64_t buildTicket = 0;
  std::vector<KXGLint> leafLocations;
  std::vector<KXGLint> coordMapLocations;  // per stage; -1 for a stage read at the pixel
  std::vector<std::vector<KXGLint>> controlLocations;
  std::vector<std::vector<KXGLint>> vectorLocations;
  KXGLint contextDimensions = -1;
  size_t bakedSettings = 0;  // controls written in as constants (0: the general program)
  uint64_t lastUsedFrame = 0;
};

struct KXFusionPlan {
  static constexpr size_t kMaxStages = 16;
  static constexpr size_t kMaxLeaves = 16;
  // Pictures written beside the output; OpenGL 3.3 guarantees 8 render targets.
  static constexpr size_t kMaxKeptPictures = 3;

  struct Slot {
    enum Kind : uint8_t { Stage, Leaf };
    Kind kind;
    int index;
  };
  struct Stage {
    KXFilter* filter;
    size_t firstSlot;
    bool mapped = false;  // reads its inputs through `map` (a leaf of another size leads)
    std::array<float, 4> map{1.0f, 1.0f, 0.0f, 0.0f};
    // The remapping stage at whose sample positions this stage runs (the innermost), or -1 for the
    // pixel. A remapping stage's input chain runs inside a function of the position it samples.
    int region = -1;
  };

  std::vector<Stage> stages;
  std::vector<Slot> inputSlots;
  std::vector<std::shared_ptr<KXImage>> leaves;
  std::vector<bool> leafLinear;  // sampled between pixels by a mapped stage
  // Stages whose filters keep their own picture, in the order of their render targets (1, 2, ...), and
  // the textures a draw writes them into.
  std::vector<int> keptStages;
  std::vector<std::shared_ptr<KXImage>> keptTargets;
  // A control written into the program as a constant (see above).
  struct Specialised {
    int stage;
    int control;
    float value;
    bool comparisonsOnly;  // a compared control: its comparisons read the value, its arithmetic the uniform
  };
  std::vector<Specialised> specialised;  // this frame's, in stage and control order
  std::vector<uint64_t> signature;
  std::vector<uint64_t> key;
  uint64_t signatureHash = 0;
  uint64_t generalSignatureHash = 0;  // the signature's before any specialisation
  // The choices of the selects the walk went through (KXSelect), each once, in the order met.
  std::vector<std::shared_ptr<KXChoice>> choices;

  // Walks the graph behind `tail`; false when it cannot run fused this frame (the reason logged once
  // per chain shape).
  bool build(KXFilter& tail, KXContext& context, KXSize outputSize);
  // The walk build() would make with `choice` at `index` and every other choice as it is, drawing
  // nothing: the leaves are the pictures their drawables answer without a draw
  // (KXDrawable::pictureWithoutDrawing). The same walk code as build(), so the signature is the one
  // build() computes once the choice is there (the general one). False when it would not fuse or a
  // leaf's picture is not known yet; nothing is logged.
  bool buildAhead(KXFilter& tail, KXContext& context, KXSize outputSize, const KXChoice& choice, size_t index);
  // After buildAhead: queues the chain's program on the builder, behind what frames wait for, unless
  // the cache has its signature. True when a program was queued.
  bool requestAhead(KXContext& context);
  // Marks every filter of the walk as not to be tried again this frame: their own passes follow,
  // and the leaves already drawn are not drawn again for each failed attempt.
  void refuseForThisFrame(const KXContext& context);
  // Drops the leaves' pictures and the walk's marks.
  void reset();
  // The cached fused program for this plan's signature. The first time a signature is met its program is
  // queued on the context's builder and null is answered until it is ready (or, with no builder, it is
  // built now); null also for a program that failed to build. `pending`, when given, tells the first
  // case from the second. Under a fallback (KXContext::FusedProgramFallback) a signature not met before
  // is not queued: null, pending.
  KXFusedProgram* program(KXContext& context, bool* pending = nullptr);
  // GLSL of `float kx_half(float)`: a value as a half-float texture stores it (toward zero, or to
  // nearest even), for values a half can hold.
  static std::string halfStoreSource(bool truncates);

 private:
  int visit(KXFilter& filter, KXContext& context, KXSize outputSize);
  // The alternative a select input stands for (through nested selects), its choice noted in `choices`.
  KXDrawable* resolve(KXDrawable* input, const KXContext& context);
  // The general signature of the walk's stages and leaves (and its hash).
  void computeSignature(const KXContext& context);
  int currentRegion() const { return openRegions_.empty() ? -1 : openRegions_.back(); }
  static std::string generate(const KXFusionPlan& plan, KXPixelFormat workingFormat, bool halfTruncates,
                              bool roundEveryStage);
  // The stages' controls whose values make code dead this frame (see above).
  void deadMakingSettings(std::vector<Specialised>& out) const;
  // The one place that decides whether this frame asks for the program specialised on `candidates`
  // (the general signature in `signature`): answers the settings to bake in, or none. A build that
  // moves off the frame asks here; the general program draws until the specialised one is ready.
  void specialisationFor(KXContext& context, const std::vector<Specialised>& candidates);
  // A fused program that just arrived from the builder: its uniforms' locations for this plan's layout
  // (the same for every plan of its signature), or the line saying it failed.
  void adoptProgram(KXFusedProgram& fused, std::unique_ptr<KXProgram> program) const;
  KXSize outputSize_;
  // Asks for the program of the current signature (hashed `hash`), general or specialised: a new cache
  // entry, built on the builder's thread where the context has one, else here and now.
  KXFusedProgram* requestBuild(KXContext& context, uint64_t hash, bool ahead);
  std::vector<KXFilter*> visited_;
  std::vector<const KXDrawable*> leafSources_;  // the drawable each leaf was drawn from
  std::vector<int> openRegions_;  // regions being walked, innermost last (indices into regionStages_)
  std::vector<int> regionStages_;  // per region: its remapping stage, -1 while being walked
  bool failed_ = false;
  // A walk ahead (buildAhead): the choice overridden and its index; nothing drawn, nothing logged.
  const KXChoice* aheadChoice_ = nullptr;
  size_t aheadIndex_ = 0;
  bool ahead_ = false;
  // Across frames (reset() keeps them): the last set of dead-making settings seen and the frame since
  // which it has held.
  uint64_t heldSettings_ = 0;
  uint64_t heldSince_ = 0;
  std::vector<Specialised> candidates_;
};
