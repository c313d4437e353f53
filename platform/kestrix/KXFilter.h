// A GPU filter: a kernel (the body of a fragment program over the `kx_` names) applied to its
// inputs (drawables, one rectangle sampler `kx_<name>` each), its controls (numbers, one float
// `kx_<name>` each) and its other uniforms (KXVector2: a vec2 `kx_<name>`), drawn into an image of
// the context's size or a custom size. Subclasses name their inputs, controls and uniforms through
// the hooks and keep their values in the properties of those names.
//
// Drawing answers the cached output while nothing it depends on changed (inputs' pictures,
// controls, size), so an unchanged branch of the graph costs nothing. With fusion on, a pointwise
// filter whose inputs are pointwise filters runs them all in one pass; they then keep no output of
// their own, but for filters that keep their own picture, which the pass writes as well. A filter's
// first draw always takes its own pass; a subclass that draws itself (its own drawWithContext over
// validCachedOutputForContext / preload / applyProgram) is never fused. Where a chain does not fuse,
// the layer logs why, once per chain shape; the context counts the fused and unfused passes of each
// frame (KXContext::passesInLastFrame).
//
// For kernel authors: a kernel is pointwise, and fuses with its neighbours, when it reads each input
// only at the pixel being drawn, as
//     texture(kx_<input>, kx_location)
// where the position may also be written `kx_location.xy` or `kx_location.st`, with any spaces or
// comments between the tokens, or be a local copy declared once as `vec2 p = kx_location;` (or
// `.xy`) and never written afterwards (in a kernel without `out` or `inout` parameters). Reading
// kx_location's value is fine; writing it, passing a sampler to a function, sampling anywhere else,
// and gl_FragCoord, kx_toInputCoords, texelFetch, textureSize, textureLod/Offset/Grad/Proj/Gather,
// dFdx, dFdy, fwidth and discard make the kernel draw its own pass. An input of another size than
// the output is read through the filter's scaler either way.
//
// One exception: a kernel with a single input that it samples at a position of its own making,
// `texture(kx_input, p)`, and that is otherwise pointwise, remaps. It fuses with the filters after
// it, and the pointwise chain feeding it runs inside the fused program at the positions it samples
// (its pictures are functions of position), so nothing is stored in between. Its own pass samples
// the stored picture between pixels, so the two agree exactly where the picture is linear between
// pixel centres and otherwise differ by that interpolation (a remap of a hard edge stays hard fused).
//
// Owned by whoever holds it (modules, ports); drawn on the thread that has the context current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kestrix/KXDrawable.h"
#include "platform/kestrix/KXTypes.h"

class KXContext;
class KXImage;
class KXScaler;
class KXUniform;
struct KXKernelInfo;
struct KXFusionPlan;

class KXFilter : public KXDrawable, public std::enable_shared_from_this<KXFilter> {
 public:
  template <class T>
  static std::shared_ptr<T> filterWithContext(const std::shared_ptr<KXContext>& context) {
    auto filter = std::make_shared<T>();
    filter->context_ = context;
    // A filter whose constructor set a control was laid out before it had its context.
    if (filter->layoutReady_) filter->prepareOwnPrograms();
    if (context) filter->prepareWithContext(*context);
    return filter;
  }

  KXFilter();
  ~KXFilter() override;
  KXFilter(const KXFilter&) = delete;
  KXFilter& operator=(const KXFilter&) = delete;

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  KXFilter* asFilter() override { return this; }
  // Its last output (of the size and format its next one has); null before its first.
  std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) override;

  // YES forces the next draw to run the kernel again.
  void setNeedsRedraw(bool needsRedraw);
  void setScaler(std::shared_ptr<KXScaler> scaler);
  const std::shared_ptr<KXScaler>& scaler() const { return scaler_; }
  void setCustomOutputSize(KXSize size);
  KXSize customOutputSize() const { return customOutputSize_; }
  void setUsesCustomOutputSize(bool uses);
  bool usesCustomOutputSize() const { return usesCustomOutputSize_; }
  // RGBA8 for images meant for the screen or the CPU; the context's working format unless set.
  void setOutputFormat(KXPixelFormat format);
  void clearOutputFormat();
  // A filter whose picture outlives the frame (feedback) keeps an output of its own, in its own texture.
  // A pointwise reader may still fuse it: the reader's fused program then writes this filter's picture
  // as a second render target beside its own output, so the chain feeding it, the filter and the
  // reader are one pass. Where that cannot be (a remapping reader samples it away from the pixel, or
  // canDrawInReadersPass says no) it draws a pass of its own, into which the chain feeding it fuses.
  void setKeepsItsOwnPicture(bool keeps) { keepsItsOwnPicture_ = keeps; }
  bool keepsItsOwnPicture() const { return keepsItsOwnPicture_; }

  // ----- Hooks read once, at the filter's first use -----
  virtual std::string kernelSource() { return {}; }
  virtual std::vector<std::string> inputNames() { return {}; }
  virtual std::vector<std::string> controlNames() { return {}; }
  virtual std::vector<std::shared_ptr<KXUniform>> otherUniforms() { return {}; }
  // The class operation of the same name: YES when the kernel reads kx_contextDimensions.
  virtual bool automaticallyCreatesContextDimensionsUniform() { return false; }

  // Called once, when the filter is given its context (filterWithContext): what a subclass makes before
  // anything draws it or walks its inputs (a walk planning a chain ahead may meet it before its first draw).
  virtual void prepareWithContext(KXContext& context) { (void)context; }

  // ----- Hooks of a filter that keeps its own picture -----
  // Whether a reader's fused pass may draw this filter's picture now. A subclass whose own draw does
  // more than run the kernel (or runs it at most once a frame) answers no while that matters.
  virtual bool canDrawInReadersPass(KXContext& context) {
    (void)context;
    return true;
  }
  // Called after a reader's fused pass wrote this filter's picture (now cachedOutput()). A later draw
  // of the filter on its own runs its pass again unless the subclass answers the picture itself.
  virtual void pictureDrawnInReadersPass(KXContext& context) { (void)context; }
  // A subclass whose own drawWithContext draws it (over validCachedOutputForContext / preload /
  // applyProgram) answers yes: it never joins a reader's pass before it has drawn once.
  virtual bool drawsItself() const { return false; }

  // ----- Properties by name (unknown names are a programming error: logged, ignored) -----
  void setInput(std::string_view name, std::shared_ptr<KXDrawable> drawable);
  std::shared_ptr<KXDrawable> input(std::string_view name);
  void setControl(std::string_view name, double value);
  double control(std::string_view name);
  void setVector(std::string_view name, double x, double y);
  std::array<double, 2> vector(std::string_view name);

  // ----- For subclasses that draw themselves -----
  // The previous output when nothing it depends on changed (draws the inputs to find out).
  std::shared_ptr<KXImage> validCachedOutputForContext(KXContext& context);
  // Draws the inputs and makes sure the program exists.
  void preloadWithContext(KXContext& context);
  // Runs the kernel into a new output and answers it; the context's black image when the kernel
  // has no working program.
  std::shared_ptr<KXImage> applyProgramWithContext(KXContext& context);
  void setCachedOutput(std::shared_ptr<KXImage> output);
  const std::shared_ptr<KXImage>& cachedOutput() const { return output_; }

  // Queues this kind of filter's own programs on the context's builder now: with `willDraw`, as the
  // programs of a filter that will draw (a filter set up by its inputs or controls queues them so);
  // without, in case a filter of this kind is made later (the programs of every kind, at start-up).
  void prepareProgramsAhead(bool willDraw = false);

  // ----- Diagnostics -----
  // True once the kernel compiled and linked (after a first draw).
  bool hasWorkingProgram() const { return programState_ == ProgramState::Ready; }
  bool isPointwise();
  // Samples its one input away from the pixel and is otherwise pointwise: its input chain can run at
  // the positions it samples, in one pass with it (KXKernel.h).
  bool remapsItsInput();
  // Passes this filter drew itself (fused passes count for the filter at the end of the run).
  uint64_t passCount() const { return passCount_; }
  // The general signature of the fused chain it ended in its last draw; 0 when it drew no fused chain.
  uint64_t drawnChainSignature() const { return drawnChain_; }
  std::shared_ptr<KXContext> context() const { return context_.lock(); }

 private:
  friend struct KXFusionPlan;
  friend class KXSelect;
  enum class ProgramState : uint8_t { NotBuilt, Ready, Failed };

  void ensureLayout(bool needed = true);
  // Queues its own pass's programs with the context's builder (once laid out, with a context); `needed`
  // as KXContext::prepareProgram takes it (false: spare jobs behind all others).
  void prepareOwnPrograms(bool needed = true);
  void touch();
  KXSize outputSize(const KXContext& context) const;
  KXPixelFormat outputFormat(const KXContext& context) const;
  std::shared_ptr<KXImage> drawFramework(KXContext& context);
  std::shared_ptr<KXImage> drawFused(KXContext& context);
  bool canBeFusedInto(const KXContext& context) const;
  // For a filter that keeps its own picture: whether a reader (remapping or not) may fuse it now.
  bool joinsReadersPass(KXContext& context, bool readerRemaps);
  // A filter not drawn yet (an alternative a select has not drawn) whose own program the builder has
  // built: it joins its reader's pass at once, without a pass of its own first; drawn by a select (no
  // reader walks through it), it ends a fused chain at once.
  bool readyBeforeFirstDraw(KXContext& context);
  bool fusionCandidate(KXContext& context);
  // Logs, once per pair of kernels, why a filter feeding this one cannot fuse into it.
  void reportUnfusableSource(KXContext& context, const KXFilter& source, bool readerRemaps) const;
  void computeKey(const KXContext& context, std::vector<uint64_t>& key) const;
  int indexOf(const std::vector<std::string>& names, std::string_view name, const char* what);

  std::weak_ptr<KXContext> context_;

  bool layoutReady_ = false;
  std::vector<std::string> inputNames_;
  std::vector<std::string> controlNames_;
  std::vector<std::string> vectorNames_;
  std::vector<std::string> inputUniforms_;  // "kx_<name>"
  std::vector<std::string> controlUniforms_;
  std::vector<std::string> vectorUniforms_;
  std::vector<std::shared_ptr<KXDrawable>> inputs_;
  std::vector<double> controls_;
  std::vector<std::array<double, 2>> vectors_;
  std::shared_ptr<const KXKernelInfo> kernel_;
  std::string name_;  // the class name, for log lines

  std::shared_ptr<KXScaler> scaler_;
  KXSize customOutputSize_;
  bool usesCustomOutputSize_ = false;
  bool hasOutputFormat_ = false;
  bool keepsItsOwnPicture_ = false;
  KXPixelFormat outputFormat_ = KXPixelFormat::RGBA8;

  ProgramState programState_ = ProgramState::NotBuilt;
  uint64_t paramVersion_ = 1;
  uint64_t passCount_ = 0;
  bool frameworkDraws_ = false;  // set by the framework's own drawWithContext
  bool drawing_ = false;
  bool visiting_ = false;   // on the path of a fusion walk
  uint64_t fusionRefusedFrame_ = 0;  // a frame in which a fusion walk through this filter failed
  bool fusedProgramPending_ = false;  // this draw's fused program is being built
  bool preloading_ = false;  // drawing its inputs
  bool preloaded_ = false;
  uint64_t preloadFrame_ = 0;  // the context frame whose input pictures inputImages_ holds

  std::shared_ptr<KXImage> output_;
  bool outputIsWarming_ = false;  // output_ is a warming pass (KXContext::Warming), no picture
  std::vector<std::shared_ptr<KXImage>> inputImages_;
  std::vector<uint64_t> cachedKey_;
  std::vector<uint64_t> scratchKey_;
  std::unique_ptr<KXFusionPlan> plan_;
  uint64_t aheadQueuedFor_ = 0;  // the general signature whose neighbours were last queued ahead
  uint64_t drawnChain_ = 0;
  std::vector<KXFilter*> keptDrawn_;  // filters whose pictures the last fused pass wrote beside its own
};
