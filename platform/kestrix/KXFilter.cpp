#include "platform/kestrix/KXFilter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include <cxxabi.h>

#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFusion.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXKernel.h"
#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXProgram.h"
#include "platform/kestrix/KXScaler.h"
#include "platform/kestrix/KXVector2.h"

namespace {

// Parameter versions are unique across filters, so a cache key can never match another filter's.
std::atomic<uint64_t> g_nextParamVersion{1};

constexpr uint64_t kUnfusedKeyTag = 0x5e1fu;
constexpr uint64_t kFusedKeyTag = 0xf05edu;

std::string className(const KXFilter& filter) {
  const char* mangled = typeid(filter).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

}  // namespace

KXFilter::KXFilter() : paramVersion_(g_nextParamVersion.fetch_add(1)) {}
KXFilter::~KXFilter() = default;

void KXFilter::touch() { paramVersion_ = g_nextParamVersion.fetch_add(1); }

void KXFilter::prepareProgramsAhead(bool willDraw) { ensureLayout(willDraw); }

void KXFilter::ensureLayout(bool needed) {
  if (layoutReady_) return;
  layoutReady_ = true;
  name_ = className(*this);
  inputNames_ = inputNames();
  controlNames_ = controlNames();
  for (const auto& uniform : otherUniforms()) {
    if (uniform && uniform->kind() == KXUniform::Kind::Vector2) vectorNames_.push_back(uniform->name());
  }
  for (const auto& n : inputNames_) inputUniforms_.push_back("kx_" + n);
  for (const auto& n : controlNames_) controlUniforms_.push_back("kx_" + n);
  for (const auto& n : vectorNames_) vectorUniforms_.push_back("kx_" + n);
  inputs_.resize(inputNames_.size());
  inputImages_.resize(inputNames_.size());
  controls_.assign(controlNames_.size(), 0.0);
  vectors_.assign(vectorNames_.size(), {0.0, 0.0});
  const std::string source = kernelSource();
  if (source.empty()) {
    programState_ = ProgramState::Failed;
    kxLog(KXLogLevel::Error, name_ + " has no kernel; it draws nothing");
    return;
  }
  kernel_ = KXKernelInfo::intern(source, inputNames_, controlNames_, vectorNames_,
                                 automaticallyCreatesContextDimensionsUniform());
  prepareOwnPrograms(needed);
}

void KXFilter::prepareOwnPrograms(bool needed) {
  // Set up well before the first draw (modules set a filter's inputs and controls as they make it):
  // its own pass's programs are built ahead, for pictures of the working format at the pixel and
  // through its scaler (which a filter that samples away from the pixel often needs; others rarely).
  auto context = context_.lock();
  if (!context || !kernel_) return;
  const bool samples = !kernel_->pointwise;
  context->prepareProgram(kernel_->unfusedIdentityFragment, name_, inputUniforms_, samples, false, needed);
  context->prepareProgram(kernel_->unfusedFragment, name_, inputUniforms_, true, !samples, needed);
}

int KXFilter::indexOf(const std::vector<std::string>& names, std::string_view name, const char* what) {
  ensureLayout();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return int(i);
  }
  kxLog(KXLogLevel::Error, name_ + " has no " + what + " named \"" + std::string(name) + "\"");
  return -1;
}

void KXFilter::setNeedsRedraw(bool needsRedraw) {
  if (needsRedraw) touch();
}

void KXFilter::setScaler(std::shared_ptr<KXScaler> scaler) {
  if (scaler == scaler_) return;
  scaler_ = std::move(scaler);
  touch();
}

void KXFilter::setCustomOutputSize(KXSize size) {
  if (size == customOutputSize_) return;
  customOutputSize_ = size;
  touch();
}

void KXFilter::setUsesCustomOutputSize(bool uses) {
  if (uses == usesCustomOutputSize_) return;
  usesCustomOutputSize_ = uses;
  touch();
}

void KXFilter::setOutputFormat(KXPixelFormat format) {
  if (hasOutputFormat_ && outputFormat_ == format) return;
  hasOutputFormat_ = true;
  outputFormat_ = format;
  touch();
}

void KXFilter::clearOutputFormat() {
  if (!hasOutputFormat_) return;
  hasOutputFormat_ = false;
  touch();
}

void KXFilter::setInput(std::string_view name, std::shared_ptr<KXDrawable> drawable) {
  int i = indexOf(inputNames_, name, "input");
  if (i < 0 || inputs_[size_t(i)] == drawable) return;
  if (drawable.get() == this) {
    // Holding itself would never be freed; feedback goes through an accumulator or its own image.
    kxLog(KXLogLevel::Error, name_ + " cannot be its own input \"" + std::string(name) + "\"");
    return;
  }
  // No version change: the cache key holds the inputs' content ids, which tell every change of
  // picture (and two equal colours apart from nothing).
  inputs_[size_t(i)] = std::move(drawable);
  if (preloaded_) {
    for (auto& image : inputImages_) image.reset();
    preloaded_ = false;
  }
}

std::shared_ptr<KXDrawable> KXFilter::input(std::string_view name) {
  int i = indexOf(inputNames_, name, "input");
  return i < 0 ? nullptr : inputs_[size_t(i)];
}

void KXFilter::setControl(std::string_view name, double value) {
  int i = indexOf(controlNames_, name, "control");
  if (i < 0) return;
  double& stored = controls_[size_t(i)];
  if (stored == value) return;
  stored = value;
  touch();
}

double KXFilter::control(std::string_view name) {
  int i = indexOf(controlNames_, name, "control");
  return i < 0 ? 0.0 : controls_[size_t(i)];
}

void KXFilter::setVector(std::string_view name, double x, double y) {
  int i = indexOf(vectorNames_, name, "vector uniform");
  if (i < 0) return;
  auto& stored = vectors_[size_t(i)];
  if (stored[0] == x && stored[1] == y) return;
  stored = {x, y};
  touch();
}

std::array<double, 2> KXFilter::vector(std::string_view name) {
  int i = indexOf(vectorNames_, name, "vector uniform");
  return i < 0 ? std::array<double, 2>{0.0, 0.0} : vectors_[size_t(i)];
}

bool KXFilter::isPointwise() {
  ensureLayout();
  return kernel_ && kernel_->pointwise;
}

bool KXFilter::remapsItsInput() {
  ensureLayout();
  return kernel_ && kernel_->remaps;
}

KXSize KXFilter::outputSize(const KXContext& context) const {
  if (usesCustomOutputSize_ && !customOutputSize_.isEmpty()) return customOutputSize_;
  return context.dimensions();
}

KXPixelFormat KXFilter::outputFormat(const KXContext& context) const {
  return hasOutputFormat_ ? outputFormat_ : context.workingFormat();
}

void KXFilter::computeKey(const KXContext& context, std::vector<uint64_t>& key) const {
  key.clear();
  key.push_back(kUnfusedKeyTag);
  key.push_back(paramVersion_);
  key.push_back(context.dimensionsVersion());
  for (const auto& image : inputImages_) key.push_back(image ? image->contentId() : 0);
}

std::shared_ptr<KXImage> KXFilter::pictureWithoutDrawing(KXContext&) {
  return output_ && output_->texture() ? output_ : nullptr;
}

std::shared_ptr<KXImage> KXFilter::drawWithContext(KXContext& context) {
  frameworkDraws_ = true;
  // A cycle of filters without an accumulator in it: the filter met again answers its last picture.
  if (drawing_) return output_ ? output_ : context.blackImage();
  drawing_ = true;
  std::shared_ptr<KXImage> result = drawFramework(context);
  drawing_ = false;
  return result ? result : context.blackImage();
}

std::shared_ptr<KXImage> KXFilter::drawFramework(KXContext& context) {
  ensureLayout();
  fusedProgramPending_ = false;
  drawnChain_ = 0;
  if (fusionCandidate(context)) {
    if (auto fused = drawFused(context)) return fused;
  }
  // Under a chain whose fused program is being built, only programs that exist are used.
  KXContext::FusedProgramFallback fallback(context, fusedProgramPending_);
  if (auto cached = validCachedOutputForContext(context)) return cached;
  return applyProgramWithContext(context);
}

void KXFilter::preloadWithContext(KXContext& context) {
  ensureLayout();
  if (preloading_) return;
  // Pictures drawn in an earlier frame are not this frame's: a filter that draws itself may have
  // ended a frame without running its kernel, which keeps them.
  if (preloaded_ && preloadFrame_ == context.frameNumber()) return;
  preloaded_ = false;
  preloading_ = true;  // guards against a cycle through filters that draw themselves
  for (size_t i = 0; i < inputs_.size(); ++i) {
    inputImages_[i] = inputs_[i] ? inputs_[i]->drawWithContext(context) : context.blackImage();
  }
  preloading_ = false;
  preloaded_ = true;
  preloadFrame_ = context.frameNumber();
  // A warming pass leaves a program the builder has not finished to it (the first frame waits for it
  // instead: HZXRenderer), rather than build it here.
  if (programState_ == ProgramState::NotBuilt && kernel_ &&
      !(context.isWarming() && context.isProgramPending(kernel_->unfusedIdentityFragment))) {
    KXProgram* program = context.program(kernel_->unfusedIdentityFragment, name_);
    programState_ = program ? ProgramState::Ready : ProgramState::Failed;
  }
}

std::shared_ptr<KXImage> KXFilter::validCachedOutputForContext(KXContext& context) {
  preloadWithContext(context);
  if (!context.isCachingEnabled() || !output_ || !output_->texture()) return nullptr;
  computeKey(context, scratchKey_);
  // A warming pass stands only for later warming draws.
  if (scratchKey_ != cachedKey_ || (outputIsWarming_ && !context.isWarming())) return nullptr;
  for (auto& image : inputImages_) image.reset();
  preloaded_ = false;
  return output_;
}

std::shared_ptr<KXImage> KXFilter::applyProgramWithContext(KXContext& context) {
  preloadWithContext(context);
  computeKey(context, scratchKey_);
  auto finish = [&](std::shared_ptr<KXImage> result) {
    for (auto& image : inputImages_) image.reset();
    preloaded_ = false;
    return result;
  };
  if (programState_ != ProgramState::Ready) return finish(context.blackImage());

  const KXSize out = outputSize(context);
  KXSize primary = out;
  for (const auto& image : inputImages_) {
    if (image && !image->isConstantColor()) {
      primary = image->dimensions();
      break;
    }
  }
  const std::array<float, 4> map = scaler_ ? scaler_->inputMap(primary, out) : KXScalerFill().inputMap(primary, out);
  const bool identity = map == std::array<float, 4>{1.0f, 1.0f, 0.0f, 0.0f};
  // Pointwise kernels read at pixel centres; everything else may sample between pixels.
  const bool linear = !(kernel_->pointwise && identity);
  const std::string& source = identity ? kernel_->unfusedIdentityFragment : kernel_->unfusedFragment;
  if (context.isWarming() && context.isProgramPending(source)) return finish(context.blackImage());
  KXProgram* program = context.program(source, name_);
  if (!program) return finish(context.blackImage());

  output_.reset();  // lets the pool hand the same texture back when no one else holds it
  std::shared_ptr<KXImage> target = context.acquireImage(out, outputFormat(context));
  if (!target) return finish(context.blackImage());

  KXGLState& gl = context.gl();
  gl.useProgram(program->name());
  if (!identity) program->setVec4(program->uniformLocation("kx_coordMap"), map);
  for (size_t i = 0; i < inputImages_.size(); ++i) {
    const KXImage* image = inputImages_[i].get();
    program->setInt(program->uniformLocation(inputUniforms_[i]), int(i));
    gl.bindRectangleTexture(int(i), image ? image->texture() : 0);
    gl.bindSampler(int(i), context.sampler(linear));
  }
  for (size_t i = 0; i < controls_.size(); ++i) {
    program->setFloat(program->uniformLocation(controlUniforms_[i]), float(controls_[i]));
  }
  for (size_t i = 0; i < vectors_.size(); ++i) {
    program->setVec2(program->uniformLocation(vectorUniforms_[i]), float(vectors_[i][0]), float(vectors_[i][1]));
  }
  if (kernel_->usesContextDimensions) {
    const KXSize d = context.dimensions();
    program->setVec2(program->uniformLocation("kx_contextDimensions"), float(d.width), float(d.height));
  }
  context.drawInto(*target);
  context.countPass(false);
  ++passCount_;
  output_ = std::move(target);
  cachedKey_.swap(scratchKey_);
  outputIsWarming_ = context.isWarming();
  return finish(output_);
}

void KXFilter::setCachedOutput(std::shared_ptr<KXImage> output) {
  const bool same = output == output_;
  output_ = std::move(output);
  // The stored picture stands for the inputs as they are now (also when it is the picture already
  // stored), and the inputs' pictures of this draw are let go.
  if (auto context = context_.lock(); context && preloaded_) {
    computeKey(*context, cachedKey_);
    outputIsWarming_ = context->isWarming();
    for (auto& image : inputImages_) image.reset();
    preloaded_ = false;
  } else if (!same) {
    cachedKey_.clear();
  }
}

bool KXFilter::canBeFusedInto(const KXContext& context) const {
  return frameworkDraws_ && !drawing_ && !visiting_ && programState_ == ProgramState::Ready && kernel_ &&
         (kernel_->pointwise || kernel_->remaps) && !usesCustomOutputSize_ &&
         outputFormat(context) == context.workingFormat();
}

bool KXFilter::readyBeforeFirstDraw(KXContext& context) {
  if (frameworkDraws_ || passCount_ != 0 || drawing_ || drawsItself() || !context.buildsProgramsAhead()) return false;
  ensureLayout();
  if (programState_ == ProgramState::NotBuilt) {
    if (!kernel_ || !context.builtProgram(kernel_->unfusedIdentityFragment)) return false;
    programState_ = ProgramState::Ready;
  }
  if (programState_ != ProgramState::Ready) return false;
  frameworkDraws_ = true;
  return true;
}

bool KXFilter::joinsReadersPass(KXContext& context, bool readerRemaps) {
  readyBeforeFirstDraw(context);
  if (!canBeFusedInto(context)) return false;
  // Its picture is written where the reader's pass draws: only a reader that reads it at the pixel.
  return !keepsItsOwnPicture_ || (!readerRemaps && canDrawInReadersPass(context));
}

bool KXFilter::fusionCandidate(KXContext& context) {
  if (!context.isFusionEnabled() || programState_ != ProgramState::Ready || !kernel_ ||
      !(kernel_->pointwise || kernel_->remaps) || usesCustomOutputSize_ ||
      fusionRefusedFrame_ == context.frameNumber())
    return false;
  bool candidate = false;
  for (const auto& input : inputs_) {
    KXFilter* source = input ? input->asFilter() : nullptr;
    if (!source || source == this) continue;
    if (source->joinsReadersPass(context, kernel_->remaps)) {
      candidate = true;
    } else {
      reportUnfusableSource(context, *source, kernel_->remaps);
    }
  }
  return candidate;
}

void KXFilter::reportUnfusableSource(KXContext& context, const KXFilter& source, bool readerRemaps) const {
  // Only lasting reasons: a first draw, a cycle or a walk in progress are not worth a line.
  if (!source.kernel_ || !source.frameworkDraws_ || source.programState_ != ProgramState::Ready) return;
  uint64_t reason = 0;
  if (!source.kernel_->pointwise && !source.kernel_->remaps) {
    reason = 1;
  } else if (source.usesCustomOutputSize_) {
    reason = 2;
  } else if (source.outputFormat(context) != context.workingFormat()) {
    reason = 3;
  } else if (source.keepsItsOwnPicture_) {
    // A filter that declines for a frame of its own accord is not a lasting reason.
    if (!readerRemaps) return;
    reason = 4;
  } else {
    return;
  }
  const uint64_t shape = (uint64_t(kernel_->id) << 34) ^ (uint64_t(source.kernel_->id) << 2) ^ reason;
  if (context.reportedUnfusedChain(shape)) return;  // every later frame: no line, no allocation
  const std::string why = reason == 1   ? "its kernel is not pointwise: " + source.kernel_->notPointwiseReason
                          : reason == 2 ? std::string("it draws at a size of its own")
                          : reason == 3 ? std::string("it draws in another format than the working format")
                                        : std::string("its picture is kept for the next frame and the reader samples it away from the pixel");
  context.reportUnfusedChain(shape, "Kestrix: " + source.name_ + " does not fuse into " + name_ + ": " + why +
                                        "; it draws a pass of its own");
}

std::shared_ptr<KXImage> KXFilter::drawFused(KXContext& context) {
  if (!plan_) plan_ = std::make_unique<KXFusionPlan>();
  KXFusionPlan& plan = *plan_;
  const KXSize out = outputSize(context);
  struct Reset {
    KXFusionPlan& plan;
    ~Reset() { plan.reset(); }
  } reset{plan};
  if (!plan.build(*this, context, out)) {
    plan.refuseForThisFrame(context);
    return nullptr;
  }
  drawnChain_ = plan.generalSignatureHash;
  // A chain through selects: the chains their other alternatives make are built ahead, once per chain.
  // Not for the part of a chain drawn while the whole one's program is being built.
  if (!plan.choices.empty() && plan.generalSignatureHash != aheadQueuedFor_ && !context.isInFusedProgramFallback()) {
    aheadQueuedFor_ = plan.generalSignatureHash;
    context.queueChainsAhead(*this, out, plan.choices);
  }
  plan.key.insert(plan.key.begin(), kFusedKeyTag);
  if (context.isCachingEnabled() && output_ && output_->texture() && plan.key == cachedKey_ &&
      (!outputIsWarming_ || context.isWarming()))
    return output_;
  bool pending = false;
  KXFusedProgram* fused = plan.program(context, &pending);
  if (!fused && pending) {
    // Its program is being built: this filter draws its own pass, and the chains feeding it may still
    // fuse with programs that exist already (the parts of the chain that did not change).
    fusionRefusedFrame_ = context.frameNumber();
    fusedProgramPending_ = true;
    return nullptr;
  }
  if (!fused) {
    plan.refuseForThisFrame(context);
    return nullptr;
  }

  output_.reset();
  std::shared_ptr<KXImage> target = context.acquireImage(out, outputFormat(context));
  if (!target) return nullptr;
  // The pictures of the filters that keep their own, written beside the output (each in a texture of its
  // filter's own, the one it hands to whoever keeps it).
  plan.keptTargets.clear();
  for (int s : plan.keptStages) {
    KXFilter& kept = *plan.stages[size_t(s)].filter;
    kept.output_.reset();
    auto picture = context.acquireImage(out, kept.outputFormat(context));
    if (!picture) return nullptr;
    plan.keptTargets.push_back(std::move(picture));
  }
  KXProgram& program = *fused->program;
  KXGLState& gl = context.gl();
  gl.useProgram(program.name());
  int unit = 0;
  for (size_t i = 0; i < plan.leaves.size(); ++i) {
    const KXImage& leaf = *plan.leaves[i];
    if (leaf.isConstantColor()) {
      program.setVec4(fused->leafLocations[i], leaf.constantColor());
      continue;
    }
    program.setInt(fused->leafLocations[i], unit);
    gl.bindRectangleTexture(unit, leaf.texture());
    gl.bindSampler(unit, context.sampler(plan.leafLinear[i]));
    ++unit;
  }
  for (size_t s = 0; s < plan.stages.size(); ++s) {
    if (plan.stages[s].mapped) program.setVec4(fused->coordMapLocations[s], plan.stages[s].map);
  }
  for (size_t s = 0; s < plan.stages.size(); ++s) {
    const KXFilter& stage = *plan.stages[s].filter;
    for (size_t c = 0; c < stage.controls_.size(); ++c) {
      program.setFloat(fused->controlLocations[s][c], float(stage.controls_[c]));
    }
    for (size_t v = 0; v < stage.vectors_.size(); ++v) {
      program.setVec2(fused->vectorLocations[s][v], float(stage.vectors_[v][0]), float(stage.vectors_[v][1]));
    }
  }
  if (fused->contextDimensions >= 0) {
    const KXSize d = context.dimensions();
    program.setVec2(fused->contextDimensions, float(d.width), float(d.height));
  }
  if (!context.drawInto(*target, plan.keptTargets)) {
    plan.refuseForThisFrame(context);
    return nullptr;
  }
  context.countPass(true);
  ++passCount_;
  output_ = std::move(target);
  cachedKey_ = plan.key;
  outputIsWarming_ = context.isWarming();
  keptDrawn_.clear();
  for (size_t k = 0; k < plan.keptStages.size(); ++k) {
    KXFilter& kept = *plan.stages[size_t(plan.keptStages[k])].filter;
    kept.output_ = std::move(plan.keptTargets[k]);
    // Its own key is not this pass's: a draw of its own runs its pass again.
    kept.cachedKey_.clear();
    keptDrawn_.push_back(&kept);
  }
  plan.keptTargets.clear();
  // The walk's marks go before the filters hear of their pictures, which they may hand on.
  plan.reset();
  for (KXFilter* kept : keptDrawn_) kept->pictureDrawnInReadersPass(context);
  keptDrawn_.clear();
  return output_;
}
