/*
 * Owns a GL 3.3 context on an offscreen surface and runs filter passes in it: a caller binds a
 * program and its inputs, and a draw call here binds the target and draws one triangle. Programs
 * are found by their source text; those the builder finishes arrive through collectBuiltPrograms,
 * and one still missing is built on the spot. flush ends a frame: it takes the deferred pictures,
 * collects programs, advances the frame number that stamps pictures and colours, plans chains
 * ahead and trims the pool. GL calls need the context current, so makeCurrentContext or
 * beginExecute comes first.
 */
#include "platform/kestrix/KXContext.h"

#include "platform/kestrix/KXImageAccumulator.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>

#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXFusion.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXPerformanceMonitor.h"
#include "platform/kestrix/KXProgram.h"
#include "platform/kestrix/KXSelect.h"

namespace {

// kx_coordMap holds a scale in xy and an offset in zw, in pixels because rectangle textures are
// not addressed from 0 to 1. Alpha is written as 1 whatever the source holds.
const char* kCopySource = R"(#version 330 core
out vec4 kx_fragColor;
uniform sampler2DRect kx_source;
uniform vec4 kx_coordMap;
void main() {
  kx_fragColor = vec4(texture(kx_source, gl_FragCoord.xy * kx_coordMap.xy + kx_coordMap.zw).rgb, 1.0);
}
)";

// 0.5 and three quarters of a half-float step above it: stored to nearest it is 0.5 + 2^-11, toward
// zero 0.5.
const char* kHalfRoundingProbe = R"(#version 330 core
out vec4 kx_fragColor;
void main() {
  kx_fragColor = vec4(0.5 + 0.75 / 2048.0, 0.0, 0.0, 1.0);
}
)";

constexpr size_t kColorCacheSize = 64;
constexpr uint64_t kTrimEveryFrames = 120;
constexpr uint64_t kIdleFramesBeforeTrim = 240;
// The corner a warming pass draws (a few pixels: enough for GL to run the program as drawn).
constexpr int kWarmingPassSize = 4;

// Hashes the bit patterns of the four floats, so the id depends on the value alone and a colour
// dropped from the cache and made again gets the same id. The top bit is set, so the id is never
// 0.
uint64_t colorContentId(const std::array<float, 4>& rgba) {
  uint64_t hash = 1469598103934665603ull;
  for (float f : rgba) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  return hash | (1ull << 63);
}

}  // namespace

std::shared_ptr<KXContext> KXContext::contextWithDimensions(KXSize dimensions, QOpenGLContext* shareContext) {
  std::shared_ptr<KXContext> context(new KXContext());
  if (!context->setUp(dimensions, shareContext)) return nullptr;
  return context;
}

// Each step needs the one before: the surface takes the format the context really got, the
// functions need the context current, and the state cache and pool need the functions. On success
// the context stays current on the calling thread. A failure before the functions are found leaves
// functions_ null, which makes tearDown return at once.
bool KXContext::setUp(KXSize dimensions, QOpenGLContext* shareContext) {
  dimensions_ = dimensions;
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);

  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(format);
  if (shareContext) context_->setShareContext(shareContext);
  if (!context_->create()) {
    kxLog(KXLogLevel::Error, "Could not create an OpenGL 3.3 core context");
    return false;
  }
  const QSurfaceFormat got = context_->format();
  // create() can succeed with a lower version or another profile than the one asked for, so the
  // format it got is checked.
  if (got.profile() != QSurfaceFormat::CoreProfile || got.version() < qMakePair(3, 3)) {
    kxLog(KXLogLevel::Error, "The OpenGL context is not 3.3 core (got " + std::to_string(got.majorVersion()) + "." +
                                 std::to_string(got.minorVersion()) + ")");
    return false;
  }
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(got);
  surface_->create();
  if (!surface_->isValid() || !context_->makeCurrent(surface_.get())) {
    kxLog(KXLogLevel::Error, "Could not make the OpenGL context current on an offscreen surface");
    return false;
  }
  functions_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_.get());
  if (!functions_) {
    kxLog(KXLogLevel::Error, "OpenGL 3.3 core functions are not available");
    return false;
  }
  state_ = std::make_unique<KXGLState>(functions_);
  pool_ = std::make_unique<KXTexturePool>(functions_, state_.get());

  // A core profile refuses to draw without a bound vertex array, even when no vertex attribute is
  // read.
  functions_->glGenVertexArrays(1, &vertexArray_);
  KXGLuint samplers[2] = {0, 0};
  functions_->glGenSamplers(2, samplers);
  nearestSampler_ = samplers[0];
  linearSampler_ = samplers[1];
  // Rectangle textures have no mipmaps and cannot repeat, so the filters are plain nearest or
  // linear and both axes clamp.
  for (KXGLuint s : samplers) {
    const bool linear = s == linearSampler_;
    functions_->glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    functions_->glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    functions_->glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    functions_->glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  functions_->glDisable(GL_BLEND);
  functions_->glDisable(GL_DEPTH_TEST);
  functions_->glDisable(GL_SCISSOR_TEST);
  updatePassHint();
  // Found now rather than in the frame that first generates a fused program.
  halfFloatStoresTruncate();
  return true;
}

// Does nothing when building ahead is already in the wanted state or there is no context yet.
void KXContext::setBuildsProgramsAhead(bool ahead) {
  if (ahead == (builder_ != nullptr) || !context_) return;
  if (!ahead) {
    builder_.reset();
    // What was queued is built where it is needed from now on.
    for (auto it = fusedPrograms_.begin(); it != fusedPrograms_.end();) {
      it = it->second->pending ? fusedPrograms_.erase(it) : std::next(it);
    }
    // Tickets of the builder just destroyed are never answered, so whatever waits on them is
    // dropped too. With preparedSources_ empty, the same sources can be queued again if building
    // ahead is turned back on.
    builtTickets_.clear();
    abandonedTickets_.clear();
    std::lock_guard<std::mutex> lock(preparedMutex_);
    preparedJobs_.clear();
    preparedSources_.clear();
    neededTickets_.clear();
    return;
  }
  builder_ = KXProgramBuilder::create(*context_, KXProgramBuilder::workersForCores(std::thread::hardware_concurrency()));
  // The layer's own copy pass (readback of flipped pictures, outside textures).
  prepareProgram(kCopySource, "image copy", {"kx_source"}, false);
}

// Packs the size and format into one atomic value, so a reader never pairs a new width with an old
// height. Width takes bits 0 to 23, height bits 24 to 47, the format the bits from 48: 1920x1080
// gives 1920 + 1080 * 2^24 + format * 2^48. prepareProgram unpacks it the same way.
void KXContext::updatePassHint() {
  passHint_.store(uint64_t(uint32_t(dimensions_.width) & 0xFFFFFFu) | (uint64_t(uint32_t(dimensions_.height) & 0xFFFFFFu) << 24) |
                      (uint64_t(workingFormat_) << 48),
                  std::memory_order_relaxed);
}

KXContext::~KXContext() { tearDown(); }

void KXContext::tearDown() {
  if (!context_ || !functions_) return;
  if (!makeCurrentContext()) {
    kxLog(KXLogLevel::Warning, "The Kestrix context is released on a thread it does not belong to; its GL "
                               "objects are left to the driver");
    return;
  }
  // The worker first: it deletes the programs it built that were never taken.
  builder_.reset();
  // Pictures and programs are let go while the context is still current, and textures are detached
  // from the shared framebuffer before the pool is cleared.
  aheadChains_.clear();
  aheadPlan_.reset();
  builtTickets_.clear();
  colors_.clear();
  blackPicture_.reset();
  fusedPrograms_.clear();
  programs_.clear();
  detachMultiTargets();
  if (multiTargetFramebuffer_) functions_->glDeleteFramebuffers(1, &multiTargetFramebuffer_);
  pool_->clear();
  functions_->glDeleteVertexArrays(1, &vertexArray_);
  KXGLuint samplers[2] = {nearestSampler_, linearSampler_};
  functions_->glDeleteSamplers(2, samplers);
  context_->doneCurrent();
}

QSurfaceFormat KXContext::openGLPixelFormat() const { return context_ ? context_->format() : QSurfaceFormat(); }

void KXContext::setWorkingFormat(KXPixelFormat format) {
  if (format == workingFormat_) return;
  workingFormat_ = format;
  // A new format counts as a new size: blackPicture compares this version and makes its picture
  // again at the next call.
  ++dimensionsVersion_;
  updatePassHint();
}

void KXContext::setDimensions(KXSize dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  ++dimensionsVersion_;
  updatePassHint();
}

// Answers true at once when the context is already current. A context that belongs to no thread,
// as releaseThread leaves it, is taken over by the calling thread; one that belongs to another
// thread is refused, because Qt lets only the owning thread give an object away.
bool KXContext::makeCurrentContext() {
  if (!context_) return false;
  if (QOpenGLContext::currentContext() == context_.get()) return true;
  QThread* here = QThread::currentThread();
  if (context_->thread() != here) {
    if (context_->thread() != nullptr) {
      kxLog(KXLogLevel::Error, "The Kestrix context is used on a thread it does not belong to; release it on its "
                               "thread first (releaseThread)");
      return false;
    }
    context_->moveToThread(here);
  }
  return context_->makeCurrent(surface_.get());
}

// Must run on the thread that owns the context. It is made not current first, since Qt does not
// move a context that is current.
void KXContext::releaseThread() {
  if (!context_) return;
  if (QOpenGLContext::currentContext() == context_.get()) context_->doneCurrent();
  context_->moveToThread(nullptr);
}

// Answers the context to hand to endExecute, or null when none was current or ours already was.
// Whether ours could be made current is kept in previousOk_, not returned.
QOpenGLContext* KXContext::beginExecute() {
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  previousOk_ = makeCurrentContext();
  return previous == context_.get() ? nullptr : previous;
}

void KXContext::endExecute(QOpenGLContext* previous) {
  // Whoever uses GL next may change bindings without the state cache, so what it remembers is
  // dropped. With no previous context, ours stays current.
  state_->invalidate();
  if (previous && previous->surface()) previous->makeCurrent(previous->surface());
}

void KXContext::flush() {
  // By index: a picture taken may ask for another one.
  for (size_t i = 0; i < deferredPictures_.size(); ++i) {
    if (auto accumulator = deferredPictures_[i].lock()) accumulator->takeDeferredPicture();
  }
  deferredPictures_.clear();
  functions_->glFlush();
  // Programs finished during the frame serve from the next one on.
  collectBuiltPrograms();
  // Monitors are told before the frame number advances and before this frame's pass counts move to
  // lastFramePasses_.
  for (KXPerformanceMonitor* monitor : monitors_) monitor->frameFlushed();
  ++frame_;
  lastFramePasses_ = framePasses_;
  framePasses_ = FramePasses{};
  // Between frames: the graph is as the next pull finds it, and a filter that draws once a frame may
  // join its reader's pass again.
  planChainsAhead();
  if (frame_ % kTrimEveryFrames == 0) {
    // A deleted texture stays attached to a framebuffer that is not bound: let go of them first.
    detachMultiTargets();
    pool_->trim(frame_, kIdleFramesBeforeTrim);
  }
}

// Queues one entry for each single change of one choice, not for every combination: choices with 2
// and 3 alternatives give 1 + 2 = 3 entries, where combinations would give 5. The shape is counted
// even when nothing is built ahead.
void KXContext::queueChainsAhead(KXFilter& tail, KXSize outputSize,
                                 const std::vector<std::shared_ptr<KXChoice>>& choices) {
  ++chainShapesDrawn_;
  if (!builder_ || aheadChainsPerFrame_ == 0) return;
  dropPlannedAheadChains();
  for (const auto& choice : choices) {
    for (size_t to = 0; to < choice->count(); ++to) {
      if (to == choice->index()) continue;
      // The filter and the choice are held weakly, so a waiting entry keeps neither alive. The
      // current index is stored so that planChainsAhead can tell whether the choice has moved
      // since.
      aheadChains_.push_back(AheadChain{tail.weak_from_this(), outputSize, choice, choice->index(), to});
    }
  }
  keepNewestAheadChains();
}

// Queues the alternatives of one select that it is not drawing now. Empty alternatives and those
// that are not filters are skipped, and the chain is planned at the context's own dimensions.
void KXContext::queueAlternativesAhead(KXSelect& select) {
  const auto& choice = select.choice();
  if (!builder_ || aheadChainsPerFrame_ == 0 || !choice) return;
  dropPlannedAheadChains();
  for (size_t to = 0; to < choice->count(); ++to) {
    KXDrawable* alternative = to == choice->index() ? nullptr : select.alternative(to);
    KXFilter* tail = alternative ? alternative->asFilter() : nullptr;
    if (tail) aheadChains_.push_back(AheadChain{tail->weak_from_this(), dimensions_, choice, choice->index(), to});
  }
  keepNewestAheadChains();
}

// Erases the entries already walked and puts the cursor back to 0. This has to come before
// keepNewestAheadChains, which erases from the front and would otherwise leave the cursor pointing
// past entries not walked yet.
void KXContext::dropPlannedAheadChains() {
  if (aheadChainsNext_ == 0) return;
  aheadChains_.erase(aheadChains_.begin(), aheadChains_.begin() + std::ptrdiff_t(aheadChainsNext_));
  aheadChainsNext_ = 0;
}

void KXContext::keepNewestAheadChains() {
  if (aheadChains_.size() > kAheadChainsKept) {
    aheadChains_.erase(aheadChains_.begin(), aheadChains_.end() - std::ptrdiff_t(kAheadChainsKept));
  }
}

// Walks at most aheadChainsPerFrame_ chains and leaves the rest to later frames. An entry whose
// filter or choice is gone, or whose choice has moved, is skipped without using up the budget.
void KXContext::planChainsAhead() {
  if (aheadChainsNext_ >= aheadChains_.size()) return;
  if (!aheadPlan_) aheadPlan_ = std::make_unique<KXFusionPlan>();
  size_t walks = 0;
  while (walks < aheadChainsPerFrame_ && aheadChainsNext_ < aheadChains_.size()) {
    const AheadChain& next = aheadChains_[aheadChainsNext_++];
    auto tail = next.tail.lock();
    auto choice = next.choice.lock();
    // A choice that moved since: the chain drawn now queues its own neighbours.
    if (!tail || !choice || choice->index() != next.from) continue;
    ++walks;
    // One plan object serves every walk and is reset after each. The count rises only when the
    // chain could be planned and its request was accepted.
    KXFusionPlan& plan = *aheadPlan_;
    if (plan.buildAhead(*tail, *this, next.outputSize, *choice, next.to) && plan.requestAhead(*this)) {
      ++aheadChainsQueued_;
    }
    plan.reset();
  }
  mostAheadWalksInOneFrame_ = std::max(mostAheadWalksInOneFrame_, walks);
  if (aheadChainsNext_ >= aheadChains_.size()) {
    aheadChains_.clear();
    aheadChainsNext_ = 0;
  }
}

void KXContext::deferPictureToFrameEnd(std::weak_ptr<KXImageAccumulator> accumulator) {
  // An accumulator asks once per frame (it remembers that it waits); the list keeps its capacity.
  deferredPictures_.push_back(std::move(accumulator));
}

// insert answers false for a shape already reported, so a chain drawn every frame warns once.
void KXContext::reportUnfusedChain(uint64_t shape, const std::string& why) {
  if (!reportedChains_.insert(shape).second) return;
  kxLog(KXLogLevel::Warning, why);
}

std::shared_ptr<KXImage> KXContext::acquireImage(KXSize size, KXPixelFormat format) {
  return pool_->acquire(size, format, frame_);
}

std::shared_ptr<KXImage> KXContext::blackImage() { return colorImage({0, 0, 0, 1}); }

// Finds a colour by exact float comparison and marks it as used in this frame, or uploads it into
// a 1x1 texture. When the pool gives no texture the answer is null and nothing is cached, so the
// next call tries again.
std::shared_ptr<KXImage> KXContext::colorImage(const std::array<float, 4>& rgba) {
  for (auto& cached : colors_) {
    if (cached.rgba == rgba) {
      cached.lastUsed = frame_;
      return cached.image;
    }
  }
  // Floats, so the unfused path reads the same value a fused program gets as a uniform.
  auto backing = pool_->acquire(KXSize{1, 1}, KXPixelFormat::RGBA32F, frame_);
  if (!backing) return nullptr;
  state_->bindRectangleTexture(0, backing->texture());
  functions_->glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
  auto image = std::make_shared<KXImage>(KXImage::Kind::Constant, backing->texture(), 0, KXSize{1, 1},
                                         KXPixelFormat::RGBA32F, false);
  image->setConstantColor(rgba, colorContentId(rgba));
  // The image only names the pool's texture; holding the backing keeps that texture from being
  // reused while the image lives.
  image->setBacking(std::move(backing));
  // The least recently used colour goes before the new one is added, so the cache never exceeds
  // 64. Whoever still holds the evicted image keeps it.
  if (colors_.size() >= kColorCacheSize) {
    auto oldest = std::min_element(colors_.begin(), colors_.end(),
                                   [](const CachedColor& a, const CachedColor& b) { return a.lastUsed < b.lastUsed; });
    colors_.erase(oldest);
  }
  colors_.push_back({rgba, image, frame_});
  return image;
}

// Keeps one black picture of the full size and answers it until the dimensions or the working
// format change. If the pool has none to give, the 1x1 black image stands in.
std::shared_ptr<KXImage> KXContext::blackPicture() {
  if (blackPicture_ && blackPictureVersion_ == dimensionsVersion_ && blackPicture_->texture()) return blackPicture_;
  blackPicture_ = acquireImage(dimensions_, workingFormat_);
  if (!blackPicture_) return blackImage();
  blackPictureVersion_ = dimensionsVersion_;
  // Cleared, not drawn: a picture also while warming.
  state_->bindDrawFramebuffer(blackPicture_->framebuffer());
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A clear ignores the viewport, which a warming pass shrinks to 4x4, so the whole picture
  // becomes black.
  functions_->glClearBufferfv(GL_COLOR, 0, black);
  return blackPicture_;
}

// On a miss it takes in what the builder has finished and looks again. Answers end() when the
// program is still absent; it never builds one.
KXContext::ProgramMap::iterator KXContext::findProgram(const std::string& fragmentSource) {
  auto it = programs_.find(fragmentSource);
  if (it == programs_.end() && builder_ && builder_->hasResults()) {
    collectBuiltPrograms();
    it = programs_.find(fragmentSource);
  }
  return it;
}

// Answers a program in any case except a failed build, which gives null. The failed one stays in
// the map, so the same source is not compiled again at each call.
KXProgram* KXContext::program(const std::string& fragmentSource, const std::string& what) {
  auto it = findProgram(fragmentSource);
  if (it == programs_.end()) {
    // Not queued, or queued and not ready: built here. A job the worker has not started is taken
    // back; one under way finishes there and is let go when it arrives.
    uint64_t queued = 0;
    {
      std::lock_guard<std::mutex> lock(preparedMutex_);
      auto prepared = preparedSources_.find(fragmentSource);
      if (prepared != preparedSources_.end()) queued = prepared->second.ticket;
      neededTickets_.erase(queued);
    }
    KXProgramBuilder::Job job;
    // After a successful withdraw the ticket will never arrive, so its job entry goes too.
    // Otherwise the entry stays: when the result comes, collectBuiltPrograms finds its source
    // there, sees that programs_ already has one and drops the duplicate.
    if (queued && builder_ && builder_->withdraw(queued, job)) {
      std::lock_guard<std::mutex> lock(preparedMutex_);
      preparedJobs_.erase(queued);
    }
    ++programsBuilt_;
    ++programsBuiltInFrames_;
    if (builder_) kxLog(KXLogLevel::Info, "Kestrix: " + what + ": a program not built ahead is built in the frame that needs it");
    it = programs_.emplace(fragmentSource, KXProgram::build(*functions_, fragmentSource, what)).first;
  }
  return it->second->isValid() ? it->second.get() : nullptr;
}

// Never builds, so null means either not ready or failed; isProgramPending tells a queued program
// from the others.
KXProgram* KXContext::builtProgram(const std::string& fragmentSource) {
  auto it = findProgram(fragmentSource);
  return it != programs_.end() && it->second->isValid() ? it->second.get() : nullptr;
}

void KXContext::prepareProgram(const std::string& fragmentSource, const std::string& what,
                               const std::vector<std::string>& inputs, bool linear, bool ahead, bool needed) {
  if (!builder_) return;
  // Held across enqueue and the inserts below: a worker may finish at once, and
  // collectBuiltPrograms must find the ticket in preparedJobs_ or it would file the program as one
  // asked for by ticket.
  std::lock_guard<std::mutex> lock(preparedMutex_);
  if (auto known = preparedSources_.find(fragmentSource); known != preparedSources_.end()) {
    // Queued before anything needed it: a filter that will draw now waits for it, so it goes first.
    Prepared& prepared = known->second;
    // Raised at most once, and only while the result is outstanding. A program needed only for a
    // chain planned ahead is promoted too, but does not join neededTickets_, so no one waits for
    // it.
    if (needed && !prepared.needed && preparedJobs_.count(prepared.ticket)) {
      prepared.needed = true;
      if (!ahead) neededTickets_.insert(prepared.ticket);
      builder_->promote(prepared.ticket, !ahead);
    }
    return;
  }
  const uint64_t hint = passHint();
  const KXSize size{int(hint & 0xFFFFFFu), int((hint >> 24) & 0xFFFFFFu)};
  const auto format = KXPixelFormat((hint >> 48) & 0xFFu);
  KXProgramBuilder::Job job;
  job.fragmentSource = fragmentSource;
  job.what = what;
  job.targets.push_back(format);
  job.targetSize = size;
  job.ahead = ahead;
  job.spare = !needed;
  // The target and every input are described with the working size and format from the hint.
  for (const auto& input : inputs) job.textures.push_back({input, size, format, linear});
  const uint64_t ticket = builder_->enqueue(std::move(job));
  preparedSources_.emplace(fragmentSource, Prepared{ticket, needed});
  preparedJobs_.emplace(ticket, fragmentSource);
  if (needed && !ahead) neededTickets_.insert(ticket);
}

bool KXContext::isProgramPending(const std::string& fragmentSource) {
  // findProgram must run before the lock is taken: it may call collectBuiltPrograms, which locks
  // the same mutex, and a std::mutex cannot be locked twice by one thread.
  if (!builder_ || findProgram(fragmentSource) != programs_.end()) return false;
  std::lock_guard<std::mutex> lock(preparedMutex_);
  auto prepared = preparedSources_.find(fragmentSource);
  // A source stays in preparedSources_ after its program arrives; only the ticket's entry in
  // preparedJobs_ says that it is still outstanding.
  return prepared != preparedSources_.end() && preparedJobs_.count(prepared->second.ticket) != 0;
}

size_t KXContext::neededProgramsOutstanding() {
  if (!builder_) return 0;
  // Finished programs are taken in first, so that they are not counted as missing.
  collectBuiltPrograms();
  std::lock_guard<std::mutex> lock(preparedMutex_);
  return neededTickets_.size();
}

// Does not block: the caller asks again until the answer is no longer Wait. sinceNanos belongs to
// the caller; 0 starts the clock at this call and later calls measure from there, so a new wait
// must begin with 0 again. missing is set for each of the three answers.
KXContext::NeededProgramsWait KXContext::waitForNeededPrograms(int64_t& sinceNanos, size_t& missing) {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (sinceNanos == 0) sinceNanos = now;
  missing = neededProgramsOutstanding();
  if (missing == 0) return NeededProgramsWait::Ready;
  constexpr int64_t kLimitNanos = int64_t(kNeededProgramsWaitSeconds) * 1'000'000'000;
  return now - sinceNanos < kLimitNanos ? NeededProgramsWait::Wait : NeededProgramsWait::GaveUp;
}

// A ticket of 0 means there is no builder and nothing was queued.
uint64_t KXContext::requestProgram(KXProgramBuilder::Job job) {
  return builder_ ? builder_->enqueue(std::move(job)) : 0;
}

// Sorts finished programs by how they were asked for: a source from prepareProgram goes to
// programs_, a bare ticket from requestProgram goes to builtTickets_ unless it was abandoned.
// Failed builds are stored as well, so that whoever asks gets an answer instead of waiting on.
void KXContext::collectBuiltPrograms() {
  if (!builder_ || !builder_->take(builtScratch_)) return;
  for (auto& built : builtScratch_) {
    ++programsBuilt_;
    const bool failed = built.program == 0;
    auto program = KXProgram::adopt(*functions_, built.program, std::move(built.locations), std::move(built.errorLog));
    std::string source;
    {
      std::lock_guard<std::mutex> lock(preparedMutex_);
      auto prepared = preparedJobs_.find(built.id);
      if (prepared != preparedJobs_.end()) {
        source = std::move(prepared->second);
        preparedJobs_.erase(prepared);
      }
      neededTickets_.erase(built.id);
    }
    // Logged only when kept: a duplicate of a program built here meanwhile, or an abandoned ticket's,
    // goes unsaid (with `program`).
    if (!source.empty()) {
      if (programs_.emplace(std::move(source), std::move(program)).second && failed) kxLog(KXLogLevel::Error, built.failure);
    } else if (abandonedTickets_.erase(built.id) == 0) {
      if (failed) kxLog(KXLogLevel::Error, built.failure);
      builtTickets_[built.id] = std::move(program);
    }
  }
  builtScratch_.clear();
}

// True means the ticket is answered, not that the build worked: program is null after a failed
// one. The ticket is used up, so a second call with it answers false.
bool KXContext::takeBuiltProgram(uint64_t ticket, std::unique_ptr<KXProgram>& program) {
  auto it = builtTickets_.find(ticket);
  if (it == builtTickets_.end()) {
    collectBuiltPrograms();
    it = builtTickets_.find(ticket);
    if (it == builtTickets_.end()) return false;
  }
  program = it->second && it->second->isValid() ? std::move(it->second) : nullptr;
  builtTickets_.erase(it);
  return true;
}

// A program that has arrived is dropped now; for one still being built the ticket is remembered,
// and collectBuiltPrograms discards it on arrival.
void KXContext::abandonProgram(uint64_t ticket) {
  if (builtTickets_.erase(ticket) == 0) abandonedTickets_.insert(ticket);
}

bool KXContext::warmingPassRanBefore() const {
  // A warming pass of a program that ran before has nothing to build: it is not drawn.
  const KXGLuint program = state_->program();
  return warming_ && program != KXGLState::kUnknown && program != 0 && drawnPrograms_.count(program) != 0;
}

// Needs the target framebuffer and the program bound by the caller. While warming, a 1920x1080
// target gets a 4x4 viewport, and a 1x1 target stays 1x1.
void KXContext::drawTriangleOver(KXSize size) {
  state_->setViewport(warming_ ? KXSize{std::min(size.width, kWarmingPassSize), std::min(size.height, kWarmingPassSize)} : size);
  state_->bindVertexArray(vertexArray_);
  functions_->glDrawArrays(GL_TRIANGLES, 0, 3);
  const KXGLuint program = state_->program();
  // Programs are remembered by GL name, which GL may give out again after a delete, so a deleted
  // program has to be forgotten here too.
  if (program != KXGLState::kUnknown && program != 0) drawnPrograms_.insert(program);
}

void KXContext::drawInto(const KXImage& target) {
  if (warmingPassRanBefore()) return;
  state_->bindDrawFramebuffer(target.framebuffer());
  drawTriangleOver(target.dimensions());
}

// Draws one pass into several textures through a shared framebuffer. False means nothing was drawn
// and the caller must draw the outputs another way; true also covers a warming pass that was
// skipped.
bool KXContext::drawInto(const KXImage& target, const std::vector<std::shared_ptr<KXImage>>& more) {
  if (more.empty()) {
    drawInto(target);
    return true;
  }
  const size_t count = more.size() + 1;
  if (count > multiTargetTextures_.size()) return false;
  if (warmingPassRanBefore()) return true;
  if (!multiTargetFramebuffer_) functions_->glGenFramebuffers(1, &multiTargetFramebuffer_);
  state_->bindDrawFramebuffer(multiTargetFramebuffer_);
  bool changed = false;
  // Goes through all slots, not just the first count: after a pass with three targets, one with
  // two gives slot 2 texture 0 and so detaches what was left there. Slots that already hold the
  // right texture cost no GL call.
  for (size_t i = 0; i < multiTargetTextures_.size(); ++i) {
    const KXGLuint texture = i == 0 ? target.texture() : i < count && more[i - 1] ? more[i - 1]->texture() : 0;
    if (texture == multiTargetTextures_[i]) continue;
    functions_->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_RECTANGLE,
                                       texture, 0);
    multiTargetTextures_[i] = texture;
    changed = true;
  }
  if (count != multiTargetCount_) {
    std::array<GLenum, 8> buffers{};
    for (size_t i = 0; i < count; ++i) buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
    functions_->glDrawBuffers(GLsizei(count), buffers.data());
    multiTargetCount_ = count;
    changed = true;
  }
  // Completeness can change only with the attachments or draw buffers, so the last answer is
  // reused when neither did.
  if (changed) {
    multiTargetComplete_ = functions_->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!multiTargetComplete_) {
    if (!reportedIncompleteTargets_) {
      reportedIncompleteTargets_ = true;
      kxLog(KXLogLevel::Warning, "Kestrix: GL cannot draw into " + std::to_string(count) +
                                     " render targets at once; those passes are drawn one filter at a time");
    }
    return false;
  }
  drawTriangleOver(target.dimensions());
  return true;
}

bool KXContext::halfFloatStoresTruncate() {
  if (halfStoresTruncate_ >= 0) return halfStoresTruncate_ == 1;
  // Negative means not measured yet. Setting 0 first makes a probe that cannot run answer false
  // from then on instead of being tried again.
  halfStoresTruncate_ = 0;
  auto probe = KXProgram::build(*functions_, kHalfRoundingProbe, "half-float rounding probe");
  auto target = probe->isValid() ? acquireImage(KXSize{1, 1}, KXPixelFormat::RGBA16F) : nullptr;
  if (!target) return false;
  state_->useProgram(probe->name());
  drawInto(*target);
  std::array<float, 4> rgba{};
  // With a pack buffer bound, glGetTexImage would take the pointer as an offset into that buffer
  // and leave rgba at zero.
  functions_->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  state_->bindRectangleTexture(0, target->texture());
  functions_->glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_FLOAT, rgba.data());
  state_->useProgram(0);  // the probe program goes now, and GL may give its name to the next one
  // Otherwise a later program under the same name would count as already run, and its warming pass
  // would be skipped.
  forgetDrawnProgram(probe->name());
  halfStoresTruncate_ = rgba[0] == 0.5f ? 1 : 0;
  return halfStoresTruncate_ == 1;
}

// Clears the remembered textures along with the attachments, so the next pass with several targets
// attaches its own and checks completeness again. Leaves framebuffer 0 bound.
void KXContext::detachMultiTargets() {
  if (!multiTargetFramebuffer_) return;
  state_->bindDrawFramebuffer(multiTargetFramebuffer_);
  for (size_t i = 0; i < multiTargetTextures_.size(); ++i) {
    if (!multiTargetTextures_[i]) continue;
    functions_->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_RECTANGLE, 0, 0);
    multiTargetTextures_[i] = 0;
  }
  state_->bindDrawFramebuffer(0);
}

// Answers an upright copy in the given format, or null when the program, the source texture or the
// target is not to be had.
std::shared_ptr<KXImage> KXContext::copyImage(const KXImage& image, KXPixelFormat format) {
  KXProgram* copy = program(kCopySource, "image copy");
  if (!copy || !image.texture()) return nullptr;
  auto target = acquireImage(image.dimensions(), format);
  if (!target) return nullptr;
  state_->useProgram(copy->name());
  copy->setInt(copy->uniformLocation("kx_source"), 0);
  if (image.isFlipped()) {
    // Mirrors the rows: at height 1080 the first row centre 0.5 reads from -0.5 + 1080 = 1079.5,
    // the last row's centre.
    copy->setVec4(copy->uniformLocation("kx_coordMap"), {1.0f, -1.0f, 0.0f, float(image.dimensions().height)});
  } else {
    copy->setVec4(copy->uniformLocation("kx_coordMap"), {1.0f, 1.0f, 0.0f, 0.0f});
  }
  state_->bindRectangleTexture(0, image.texture());
  // Pixel centres land on pixel centres in both maps, so nearest sampling copies the values
  // unblended.
  state_->bindSampler(0, nearestSampler_);
  drawInto(*target);
  countPass(false);
  return target;
}

std::shared_ptr<KXImage> KXContext::uprightCopy(const KXImage& image) { return copyImage(image, workingFormat_); }

// The pointer is not owned: a monitor must be removed before it is destroyed, since flush calls
// each one. Neither adding nor removing may happen inside frameFlushed, because flush is then
// iterating over this list.
void KXContext::addPerformanceMonitor(KXPerformanceMonitor* monitor) { monitors_.push_back(monitor); }

void KXContext::removePerformanceMonitor(KXPerformanceMonitor* monitor) {
  monitors_.erase(std::remove(monitors_.begin(), monitors_.end(), monitor), monitors_.end());
}
