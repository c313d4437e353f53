// The one GPU context of the layer: an OpenGL 3.3 core context with an offscreen surface, the
// filters' default output size, the texture pool, the program cache, cached GL state and the
// switches for caching and fusion. Views share its GL objects by making their contexts share
// openGLContext().
//
// Threads: create it on the GUI thread (the offscreen surface needs it). It then belongs to that
// thread; to hand it to the render thread call releaseThread() there, and the first
// makeCurrentContext() on the render thread takes it. Everything else runs on the thread that has
// it current. Release the last reference on the GUI thread after releaseThread() on the render
// thread, so its GL objects are deleted with the context current. The frame loop calls flush()
// once per frame. With setBuildsProgramsAhead on, programs are built on a thread of their own
// (KXProgramBuilder) and no frame waits for a fused program.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QSurfaceFormat>

#include "platform/kestrix/KXGLState.h"
#include "platform/kestrix/KXProgramBuilder.h"
#include "platform/kestrix/KXTexturePool.h"
#include "platform/kestrix/KXTypes.h"

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFunctions_3_3_Core;
class QSurface;
class KXImage;
class KXProgram;
class KXPerformanceMonitor;
class KXImageAccumulator;
class KXChoice;
class KXFilter;
class KXSelect;
struct KXFusedProgram;
struct KXFusionPlan;

class KXContext : public std::enable_shared_from_this<KXContext> {
 public:
  // Null (with a logged line) when no OpenGL 3.3 core context can be made. `shareContext` is an
  // existing context whose objects the new one shares.
  static std::shared_ptr<KXContext> contextWithDimensions(KXSize dimensions, QOpenGLContext* shareContext = nullptr);
  ~KXContext();
  KXContext(const KXContext&) = delete;
  KXContext& operator=(const KXContext&) = delete;

  // Filters whose inputs and controls did not change answer their previous output; on unless set.
  void setCachingEnabled(bool enabled) { cachingEnabled_ = enabled; }
  bool isCachingEnabled() const { return cachingEnabled_; }
  // Chains of pointwise filters run as one pass; on unless set. Off draws every filter on its own
  // (the reference path the fused one is tested against).
  void setFusionEnabled(bool enabled) { fusionEnabled_ = enabled; }
  bool isFusionEnabled() const { return fusionEnabled_; }
  // A fused program keeps a stage's value as the driver would store it only where the value is stored
  // or where that shows (KXFusion.h). Set, every stage rounds so, as its own pass stores it: the
  // program that agrees with the unfused path to the bit, to measure the lighter one against. Off
  // unless set.
  void setFusedStagesRoundAsStored(bool rounds) { fusedStagesRoundAsStored_ = rounds; }
  bool fusedStagesRoundAsStored() const { return fusedStagesRoundAsStored_; }
  // Fused programs specialised on the settings that make code dead (KXFusion.h), asked for once those
  // settings have held for `frames` frames; on, 30 frames, unless set.
  void setSpecialisationEnabled(bool enabled) { specialisationEnabled_ = enabled; }
  bool isSpecialisationEnabled() const { return specialisationEnabled_; }
  void setSpecialisationHoldFrames(uint64_t frames) { specialisationHoldFrames_ = frames; }
  uint64_t specialisationHoldFrames() const { return specialisationHoldFrames_; }
  // Format of filter outputs; RGBA16F unless set.
  void setWorkingFormat(KXPixelFormat format);
  KXPixelFormat workingFormat() const { return workingFormat_; }

  // The filters' default output size in pixels.
  void setDimensions(KXSize dimensions);
  KXSize dimensions() const { return dimensions_; }
  // Changes whenever the dimensions or the working format change; part of every cache key.
  uint64_t dimensionsVersion() const { return dimensionsVersion_; }

  QOpenGLContext* openGLContext() const { return context_.get(); }
  QSurfaceFormat openGLPixelFormat() const;

  // Makes the context current on the calling thread; false (logged) when it belongs to another one.
  bool makeCurrentContext();
  // Lets go of the calling thread so that another thread may take the context.
  void releaseThread();

  // Runs `block` with the context current on the calling thread and returns after it. The block may
  // change any GL state: the layer's record of it is dropped afterwards. The previously current
  // context is current again afterwards.
  template <class Block>
  void executeOpenGL(Block&& block) {
    QOpenGLContext* previous = beginExecute();
    if (!previousOk_) return;
    block();
    endExecute(previous);
  }
  // The same, for a caller that already has the context current.
  template <class Block>
  void executeOpenGLNoContextSwitch(Block&& block) {
    block();
    state_->invalidate();
  }

  KXGLState& gl() { return *state_; }
  QOpenGLFunctions_3_3_Core& functions() { return *functions_; }

  // Ends a frame: lets accumulators waiting for the frame's end take their pictures, flushes GL, lets
  // performance monitors read their timers, and now and then gives back textures that no filter asked
  // for in a while.
  void flush();
  uint64_t frameNumber() const { return frame_; }

  // Statistics for tests and benchmarks: passes drawn since creation, and of them fused passes.
  uint64_t passesDrawn() const { return passes_; }
  uint64_t fusedPassesDrawn() const { return fusedPasses_; }
  // The passes of one frame: fused (a chain of filters in one program) and unfused (one filter each).
  struct FramePasses {
    uint64_t fused = 0;
    uint64_t unfused = 0;
  };
  // Those of the frame the last flush() ended, and those of the frame under way.
  FramePasses passesInLastFrame() const { return lastFramePasses_; }
  FramePasses passesInThisFrame() const { return framePasses_; }
  // Programs built since creation, on the builder's thread or the render thread; and of them those
  // the render thread built itself (a filter's own pass whose program was not ready: see program()).
  uint64_t programsBuilt() const { return programsBuilt_; }
  uint64_t programsBuiltInFrames() const { return programsBuiltInFrames_; }

  // ----- Programs built ahead (KXProgramBuilder) -----
  // Programs built on a thread of their own, so that no frame waits for a compile: a chain whose fused
  // program is not ready draws its filters' own passes meanwhile. Off unless set (every program is
  // then built where it is first needed, as an offline or test drawing wants); set it on the thread
  // that created the context, before handing it to the render thread. Stays off when no context
  // sharing objects with this one can be made (logged).
  void setBuildsProgramsAhead(bool ahead);
  bool buildsProgramsAhead() const { return builder_ != nullptr; }
  // Builds jobs queued or under way.
  size_t programBuildsOutstanding() const { return builder_ ? builder_->outstanding() : 0; }
  // Test hook: while held, the builder starts no job, as a compile that takes long would.
  void setProgramBuilderHeld(bool held) {
    if (builder_) builder_->setHeld(held);
  }
  // ----- Chains built ahead of a choice (KXSelect, KXChoice) -----
  // When a fused chain that runs through selects is drawn with a signature it had not before, the
  // chains it would make with one of their choices flipped to each other alternative (the others as
  // they stand) are planned and queued on the builder, behind what frames wait for: so a choice that
  // flips finds its chain's program built. The planning (a walk of the chain and its program's text)
  // runs at frames' ends on the render thread, at most `walks` a frame; 1 unless set.
  void setAheadChainsPerFrame(size_t walks) { aheadChainsPerFrame_ = walks; }
  size_t aheadChainsPerFrame() const { return aheadChainsPerFrame_; }
  // Walks waiting for a frame's end; of those done, the programs queued, and the most walks one
  // frame's end made.
  size_t aheadChainsWaiting() const { return aheadChains_.size() - aheadChainsNext_; }
  uint64_t aheadChainsQueued() const { return aheadChainsQueued_; }
  size_t mostAheadWalksInOneFrame() const { return mostAheadWalksInOneFrame_; }
  // Render thread (KXFilter): the neighbours of `tail`'s chain, one choice flipped each, to plan.
  void queueChainsAhead(KXFilter& tail, KXSize outputSize, const std::vector<std::shared_ptr<KXChoice>>& choices);
  // Render thread (KXSelect, drawn where no chain walks through it): the chains its other alternatives
  // end, each as a neighbour of the choice flipped to it.
  void queueAlternativesAhead(KXSelect& select);
  // How many times a chain through selects was drawn with a shape new to its tail (queueChainsAhead):
  // when it moves, the chains a select's other alternatives end may have changed too.
  uint64_t chainShapesDrawn() const { return chainShapesDrawn_; }
  KXTexturePool& texturePool() { return *pool_; }

  // ----- Layer internals (filters, images, readers) -----
  std::shared_ptr<KXImage> acquireImage(KXSize size, KXPixelFormat format);
  // A 1x1 constant image; black and colours are cached per value.
  std::shared_ptr<KXImage> blackImage();
  std::shared_ptr<KXImage> colorImage(const std::array<float, 4>& rgba);
  // A black picture of the context's size in the working format: a texture, unlike blackImage, so that
  // a program reading it as a stand-in (an accumulator before its first picture) is the program of the
  // frames after. Made once per size and format.
  std::shared_ptr<KXImage> blackPicture();
  // A pooled copy of `image` with row 0 at the bottom.
  std::shared_ptr<KXImage> uprightCopy(const KXImage& image);
  // A pooled copy of `image` in `format` (pictures of outside textures that may change later).
  std::shared_ptr<KXImage> copyImage(const KXImage& image, KXPixelFormat format);
  // The program of a fragment source, built once; null for a source that failed to build. One queued
  // ahead (prepareProgram) and not ready yet is built here and now: a filter's own pass is the one
  // thing allowed to wait for a compile, since the passes of a chain whose fused program is not ready
  // fall back on it (and it is asked for when the filter is set up, long before its first draw).
  KXProgram* program(const std::string& fragmentSource, const std::string& what);
  // The program of a fragment source if it is built (here or by the builder), else null; builds nothing.
  KXProgram* builtProgram(const std::string& fragmentSource);
  // Any thread: queues the program of a filter's own pass on the builder, once per source, for a pass
  // of the context's size and working format reading `inputs` (sampler uniforms) of the same; `ahead`
  // queues it behind the programs frames wait for (KXProgramBuilder::Job::ahead). `needed` says a
  // filter that will draw asked for it; otherwise it is built in case one does (the programs of every
  // kind of filter, queued at start-up). A needed program not ahead that is still queued goes first.
  void prepareProgram(const std::string& fragmentSource, const std::string& what,
                      const std::vector<std::string>& inputs, bool linear, bool ahead = false, bool needed = true);
  // Render thread: whether the program of `fragmentSource` is queued on the builder and has not arrived
  // (after taking what finished).
  bool isProgramPending(const std::string& fragmentSource);
  // Render thread: needed programs not ahead (prepareProgram) that have not arrived, after taking what
  // finished: what a first frame drawn now would build itself.
  size_t neededProgramsOutstanding();
  // Render thread: a frame not shown yet waiting for those programs rather than building them itself,
  // bounded. `sinceNanos` (steady clock) is when the wait began, set at the first ask. Wait while any
  // are outstanding and the limit has not passed; Ready once none are; GaveUp when the limit has
  // passed with `missing` still outstanding (the frame then builds them).
  static constexpr int kNeededProgramsWaitSeconds = 5;
  enum class NeededProgramsWait { Wait, Ready, GaveUp };
  NeededProgramsWait waitForNeededPrograms(int64_t& sinceNanos, size_t& missing);
  // Render thread: queues `job` on the builder and answers its ticket; 0 when nothing is built ahead.
  uint64_t requestProgram(KXProgramBuilder::Job job);
  // Render thread: whether ticket's build finished, and then its program (null for a failed build,
  // logged once here). Never waits.
  bool takeBuiltProgram(uint64_t ticket, std::unique_ptr<KXProgram>& program);
  // Render thread: the ticket's program is no longer wanted; deleted when it arrives.
  void abandonProgram(uint64_t ticket);
  // While a filter whose fused program is being built draws its own pass: the chains feeding it fuse
  // only where their programs exist (none is queued for a part of a chain met only meanwhile).
  class FusedProgramFallback {
   public:
    FusedProgramFallback(KXContext& context, bool on) : context_(context), on_(on) {
      if (on_) ++context_.fallbackDepth_;
    }
    ~FusedProgramFallback() {
      if (on_) --context_.fallbackDepth_;
    }
    FusedProgramFallback(const FusedProgramFallback&) = delete;
    FusedProgramFallback& operator=(const FusedProgramFallback&) = delete;

   private:
    KXContext& context_;
    bool on_;
  };
  bool isInFusedProgramFallback() const { return fallbackDepth_ > 0; }
  KXGLuint sampler(bool linear) const { return linear ? linearSampler_ : nearestSampler_; }
  // Accumulators that take their picture when the frame ends (KXImageAccumulator::setImageAtFrameEnd),
  // held weakly: one let go before then (on any thread) is passed over.
  void deferPictureToFrameEnd(std::weak_ptr<KXImageAccumulator> accumulator);
  // Draws the full-screen triangle into `target` with the program in use.
  void drawInto(const KXImage& target);
  // The same into `target` (render target 0) and `more` (targets 1, 2, ..., of target's size) at once;
  // false, logged once, when GL cannot draw into that set.
  bool drawInto(const KXImage& target, const std::vector<std::shared_ptr<KXImage>>& more);
  void countPass(bool fused) {
    ++passes_;
    if (fused) {
      ++fusedPasses_;
      ++framePasses_.fused;
    } else {
      ++framePasses_.unfused;
    }
  }
  // Logs why a chain did not fuse, once per chain shape (`shape` names the filters and the reason)
  // for the life of the context.
  void reportUnfusedChain(uint64_t shape, const std::string& why);
  // Whether that shape was logged already (callers skip making the line; nothing is allocated).
  bool reportedUnfusedChain(uint64_t shape) const { return reportedChains_.count(shape) != 0; }
  // Warming: while on, every pass covers only a corner of its target, a few pixels, for drawing done
  // only so that programs are built and filters are past their first pass before the frames that
  // need them. Nothing drawn meanwhile counts as a picture: a filter draws again the next time it is
  // asked, an accumulator takes no picture (it keeps the one it has), a flipped image keeps no upright
  // copy. A pass whose program has run in this context before is not drawn at all. Warming scopes nest.
  class Warming {
   public:
    explicit Warming(KXContext& context) : context_(context), was_(context.warming_) { context.warming_ = true; }
    ~Warming() { context_.warming_ = was_; }
    Warming(const Warming&) = delete;
    Warming& operator=(const Warming&) = delete;

   private:
    KXContext& context_;
    bool was_;
  };
  bool isWarming() const { return warming_; }
  // A program is going away: a new one given its name has not run yet.
  void forgetDrawnProgram(KXGLuint program) { drawnPrograms_.erase(program); }
  std::unordered_map<uint64_t, std::unique_ptr<KXFusedProgram>>& fusedPrograms() { return fusedPrograms_; }
  // Whether the driver rounds a value it stores in a half-float target toward zero (llvmpipe does)
  // rather than to nearest: fused programs round their stages' values the same way. Found once, by
  // drawing a pixel when the context is made.
  bool halfFloatStoresTruncate();
  // Fused programs kept; re-patching for hours makes new chains, and beyond this many the least
  // recently used go. 128 unless set.
  void setFusedProgramLimit(size_t limit) { fusedProgramLimit_ = limit < 1 ? 1 : limit; }
  size_t fusedProgramLimit() const { return fusedProgramLimit_; }
  void addPerformanceMonitor(KXPerformanceMonitor* monitor);
  void removePerformanceMonitor(KXPerformanceMonitor* monitor);

 private:
  // Whether this is a warming pass whose program has run here before (it is then not drawn).
  bool warmingPassRanBefore() const;
  // The one triangle over `size` (a warming pass's corner of it) with the bound program and targets.
  void drawTriangleOver(KXSize size);
  KXContext() = default;
  bool setUp(KXSize dimensions, QOpenGLContext* shareContext);
  QOpenGLContext* beginExecute();
  void endExecute(QOpenGLContext* previous);
  void tearDown();
  // Takes the builder's finished programs into this context's own (render thread).
  void collectBuiltPrograms();
  // A frame's end: plans the chains queued ahead, within the frame's budget.
  void planChainsAhead();
  uint64_t passHint() const { return passHint_.load(std::memory_order_relaxed); }
  void updatePassHint();

  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> surface_;
  QOpenGLFunctions_3_3_Core* functions_ = nullptr;
  std::unique_ptr<KXGLState> state_;
  std::unique_ptr<KXTexturePool> pool_;
  bool cachingEnabled_ = true;
  bool fusionEnabled_ = true;
  bool fusedStagesRoundAsStored_ = false;
  bool specialisationEnabled_ = true;
  uint64_t specialisationHoldFrames_ = 30;
  bool previousOk_ = false;
  bool warming_ = false;
  KXPixelFormat workingFormat_ = KXPixelFormat::RGBA16F;
  KXSize dimensions_;
  uint64_t dimensionsVersion_ = 1;
  uint64_t frame_ = 1;
  uint64_t passes_ = 0;
  uint64_t fusedPasses_ = 0;
  FramePasses framePasses_;
  FramePasses lastFramePasses_;
  std::unordered_set<uint64_t> reportedChains_;
  std::unordered_set<KXGLuint> drawnPrograms_;  // programs that have run here (warming skips them)
  uint64_t programsBuilt_ = 0;
  uint64_t programsBuiltInFrames_ = 0;
  int fallbackDepth_ = 0;
  // The dimensions and working format packed, for jobs queued from other threads.
  std::atomic<uint64_t> passHint_{0};
  size_t fusedProgramLimit_ = 128;
  KXGLuint vertexArray_ = 0;
  // The framebuffer of passes with several render targets, the textures attached to it (attached
  // again only when they change; all let go before the pool deletes textures) and whether GL took
  // that set.
  void detachMultiTargets();
  KXGLuint multiTargetFramebuffer_ = 0;
  std::array<KXGLuint, 8> multiTargetTextures_{};
  size_t multiTargetCount_ = 0;  // draw buffers enabled on it
  bool multiTargetComplete_ = false;
  bool reportedIncompleteTargets_ = false;
  int8_t halfStoresTruncate_ = -1;  // -1 not yet found
  KXGLuint nearestSampler_ = 0;
  KXGLuint linearSampler_ = 0;
  using ProgramMap = std::unordered_map<std::string, std::unique_ptr<KXProgram>>;
  // The built program of a source, after taking what the builder finished when it is not here yet.
  ProgramMap::iterator findProgram(const std::string& fragmentSource);
  ProgramMap programs_;
  std::unordered_map<uint64_t, std::unique_ptr<KXFusedProgram>> fusedPrograms_;
  // Last of the members that own GL objects but the context: goes first, its worker stopped.
  std::unique_ptr<KXProgramBuilder> builder_;
  std::vector<KXProgramBuilder::Built> builtScratch_;  // capacity kept
  // Programs queued by prepareProgram: job ticket to source, and the sources queued (any thread).
  struct Prepared {
    uint64_t ticket = 0;
    bool needed = false;
  };
  std::mutex preparedMutex_;
  std::unordered_map<uint64_t, std::string> preparedJobs_;
  std::unordered_map<std::string, Prepared> preparedSources_;
  std::unordered_set<uint64_t> neededTickets_;  // needed, not ahead, not arrived
  // Finished builds of requestProgram tickets not taken yet, and tickets abandoned before they finished.
  std::unordered_map<uint64_t, std::unique_ptr<KXProgram>> builtTickets_;
  std::unordered_set<uint64_t> abandonedTickets_;
  struct CachedColor {
    std::array<float, 4> rgba;
    std::shared_ptr<KXImage> image;
    uint64_t lastUsed;
  };
  std::vector<CachedColor> colors_;
  std::shared_ptr<KXImage> blackPicture_;
  uint64_t blackPictureVersion_ = 0;  // the dimensionsVersion it was made for
  std::vector<KXPerformanceMonitor*> monitors_;
  std::vector<std::weak_ptr<KXImageAccumulator>> deferredPictures_;  // cleared each frame, its capacity kept
  // Neighbour chains to plan: the chain's tail, its output size, the choice to flip (and the index it
  // had, so that a walk queued before the choice moved is passed over) and the index to flip it to.
  struct AheadChain {
    std::weak_ptr<KXFilter> tail;
    KXSize outputSize;
    std::weak_ptr<KXChoice> choice;
    size_t from = 0;
    size_t to = 0;
  };
  static constexpr size_t kAheadChainsKept = 64;
  // Before new walks are added: the ones planned already go. After: the oldest go when too many wait.
  void dropPlannedAheadChains();
  void keepNewestAheadChains();
  std::vector<AheadChain> aheadChains_;
  size_t aheadChainsNext_ = 0;
  size_t aheadChainsPerFrame_ = 1;
  uint64_t aheadChainsQueued_ = 0;
  uint64_t chainShapesDrawn_ = 0;
  size_t mostAheadWalksInOneFrame_ = 0;
  std::unique_ptr<KXFusionPlan> aheadPlan_;
};
