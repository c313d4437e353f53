/*
 * Runs worker threads that compile programs and draw each once before handing it over. A job
 * enters the ranked queue through enqueue, is popped by a worker in run, and comes back as a Built
 * that take collects. One mutex guards the queue, the results and the stop and hold flags; the two
 * atomics let callers poll without it. A job being built is in neither list, so withdraw and
 * promote no longer find it. GL objects made by a worker are released by it while its context is
 * still current.
 */
#include "platform/kestrix/KXProgramBuilder.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>

#include "platform/kestrix/KXLog.h"
#include "platform/kestrix/KXProgram.h"

namespace {

// How much lower than the program the worker runs (Linux nice steps, per thread).
constexpr int kWorkerNiceness = 10;

// Jobs start in this order, and in the order asked among the same rank: a frame waits for it, wanted
// ahead, spare, spare and ahead.
int jobRank(const KXProgramBuilder::Job& job) { return (job.spare ? 2 : 0) + (job.ahead ? 1 : 0); }

// The corner a build's trial pass draws: enough for the driver to run the program as drawn.
constexpr int kTrialPassSize = 4;

// Any format other than the two float ones falls through to GL_RGBA8.
GLint internalFormat(KXPixelFormat format) {
  return format == KXPixelFormat::RGBA16F ? GL_RGBA16F : format == KXPixelFormat::RGBA32F ? GL_RGBA32F : GL_RGBA8;
}

// The worker's own textures for trial passes, one per size and format, never drawn for a picture.
class TrialTextures {
 public:
  // The context behind `gl` must be current for every call, the destructor included.
  explicit TrialTextures(QOpenGLFunctions_3_3_Core& gl) : gl_(gl) {}
  ~TrialTextures() {
    for (auto& [key, texture] : textures_) gl_.glDeleteTextures(1, &texture);
  }
  // `copy` separates textures that otherwise match: the trial pass asks for targets with 1 and
  // inputs with 0, so it never reads a texture it is drawing into. Empty sizes are raised to 1 x
  // 1.
  GLuint texture(KXSize size, KXPixelFormat format, int copy) {
    const auto key = std::make_tuple(std::max(size.width, 1), std::max(size.height, 1), int(format), copy);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    gl_.glBindTexture(GL_TEXTURE_RECTANGLE, texture);
    // Storage only: the contents stay undefined, which is enough because the trial pass's picture
    // is not used.
    gl_.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, internalFormat(format), std::get<0>(key), std::get<1>(key), 0, GL_RGBA,
                     GL_FLOAT, nullptr);
    gl_.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    textures_.emplace(key, texture);
    return texture;
  }

 private:
  QOpenGLFunctions_3_3_Core& gl_;
  std::map<std::tuple<int, int, int, int>, GLuint> textures_;
};

}  // namespace

// Makes every context and surface first and starts the threads last. Failing on the first worker
// gives null; failing on a later one keeps those already made.
std::unique_ptr<KXProgramBuilder> KXProgramBuilder::create(QOpenGLContext& share, int workers) {
  std::unique_ptr<KXProgramBuilder> builder(new KXProgramBuilder());
  for (int i = 0; i < std::max(workers, 1); ++i) {
    auto worker = std::make_unique<Worker>();
    worker->context = std::make_unique<QOpenGLContext>();
    worker->context->setFormat(share.format());
    worker->context->setShareContext(&share);
    if (!worker->context->create() || !worker->context->shareContext()) {
      if (i > 0) break;
      kxLog(KXLogLevel::Warning, "Kestrix: no GL context sharing with the render context could be made for building "
                                 "programs ahead; programs are built in the frames that need them");
      return nullptr;
    }
    worker->surface = std::make_unique<QOffscreenSurface>();
    worker->surface->setFormat(worker->context->format());
    worker->surface->create();
    if (!worker->surface->isValid()) {
      if (i > 0) break;
      kxLog(KXLogLevel::Warning, "Kestrix: no offscreen surface for building programs ahead; programs are built in "
                                 "the frames that need them");
      return nullptr;
    }
    builder->workers_.push_back(std::move(worker));
  }
  for (auto& worker : builder->workers_) {
    // The worker takes the context (a context belonging to no thread may be taken by any).
    worker->context->moveToThread(nullptr);
    // The thread holds plain pointers to the builder and its Worker. Both stay put, as workers_
    // stores pointers, and the destructor joins before either goes away.
    worker->thread = std::thread([raw = builder.get(), w = worker.get()] { raw->run(*w); });
  }
  return builder;
}

// 2 cores give 0, raised to 1; 12 give 3; 64 give 16, cut to 4.
int KXProgramBuilder::workersForCores(unsigned cores) { return std::clamp(int(cores / 4), 1, 4); }

KXProgramBuilder::~KXProgramBuilder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so a worker cannot check the flag, miss the change and then sleep
    // through the notification. Jobs still queued are dropped unbuilt.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

uint64_t KXProgramBuilder::enqueue(Job job) {
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = nextId_++;
    const int rank = jobRank(job);
    // Inserts before the first job of a higher rank, which keeps the order asked within a rank:
    // with ranks 0, 1, 1, 3 queued, a new 1 goes just before the 3.
    auto at = std::find_if(jobs_.begin(), jobs_.end(),
                           [rank](const std::pair<uint64_t, Job>& queued) { return jobRank(queued.second) > rank; });
    jobs_.emplace(at, id, std::move(job));
    outstanding_.fetch_add(1, std::memory_order_acq_rel);
  }
  wake_.notify_one();
  return id;
}

bool KXProgramBuilder::take(std::vector<Built>& into) {
  // Cheap exit without the lock for a caller that polls; a result that arrives just after this
  // check is picked up by the next call.
  if (!hasResults()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (done_.empty()) return false;
  for (auto& built : done_) into.push_back(std::move(built));
  done_.clear();
  hasResults_.store(false, std::memory_order_release);
  return true;
}

// False, with `job` untouched, when the id is unknown or its job has already started or finished.
bool KXProgramBuilder::withdraw(uint64_t id, Job& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (it->first != id) continue;
    job = std::move(it->second);
    jobs_.erase(it);
    outstanding_.fetch_sub(1, std::memory_order_acq_rel);
    return true;
  }
  return false;
}

void KXProgramBuilder::promote(uint64_t id, bool urgent) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [id](const std::pair<uint64_t, Job>& queued) { return queued.first == id; });
  if (it == jobs_.end()) return;
  auto job = std::move(*it);
  jobs_.erase(it);
  // A job both spare and ahead has rank 3: it drops to 1 here, or to 0 when urgent. The queue
  // keeps its length, so outstanding_ stays as it is.
  job.second.spare = false;
  job.second.ahead = job.second.ahead && !urgent;
  const int rank = jobRank(job.second);
  auto at = std::find_if(jobs_.begin(), jobs_.end(),
                         [rank](const std::pair<uint64_t, Job>& queued) { return jobRank(queued.second) > rank; });
  jobs_.insert(at, std::move(job));
}

void KXProgramBuilder::setHeld(bool held) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = held;
  }
  wake_.notify_all();
}

bool KXProgramBuilder::isHeld() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

void KXProgramBuilder::run(Worker& worker) {
  // Behind the frame loop and the driver's rasterizer threads for the machine's cores: a compile is
  // never what a frame waits for.
  setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kWorkerNiceness);
  // Qt lets a context be made current only on the thread it belongs to, so the worker takes it
  // first.
  worker.context->moveToThread(QThread::currentThread());
  const bool current = worker.context->makeCurrent(worker.surface.get());
  QOpenGLFunctions_3_3_Core* gl =
      current ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(worker.context.get()) : nullptr;
  if (!gl) kxLog(KXLogLevel::Warning, "Kestrix: the program builder's GL context cannot be used; its jobs fail");
  std::unique_ptr<TrialTextures> textures;
  GLuint framebuffer = 0, vertexArray = 0;
  std::array<GLuint, 2> samplers{0, 0};  // nearest, linear
  if (gl) {
    textures = std::make_unique<TrialTextures>(*gl);
    gl->glGenFramebuffers(1, &framebuffer);
    // A core profile context draws only with a vertex array bound, even though the vertex stage
    // reads no attributes.
    gl->glGenVertexArrays(1, &vertexArray);
    gl->glGenSamplers(2, samplers.data());
    for (GLuint s : samplers) {
      const GLint filter = s == samplers[1] ? GL_LINEAR : GL_NEAREST;
      gl->glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
      gl->glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
      gl->glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl->glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_SCISSOR_TEST);
  }

  for (;;) {
    std::pair<uint64_t, Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Stopping is tested first, so a held or idle builder can still shut down.
      wake_.wait(lock, [&] { return stopping_ || (!held_ && !jobs_.empty()); });
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Built built;
    built.id = job.first;
    built.what = job.second.what;
    // Without GL each job still ends as a failed result, so whoever asked gets an answer.
    if (!gl) {
      built.failure = job.second.what + ": no GL context to build it in";
    } else {
      built.program = KXProgram::compileAndLink(*gl, job.second.fragmentSource, job.second.what, built.failure,
                                                built.errorLog);
    }
    if (built.program) {
      built.locations = KXProgram::activeUniforms(*gl, built.program);
      // The trial pass: the program drawn in a corner with the pass's formats, sizes and samplers.
      const Job& j = job.second;
      gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
      std::array<GLenum, 8> buffers{};
      const size_t targets = std::min(j.targets.size(), buffers.size());
      // Goes through all eight attachment points, since texture 0 clears those this job does not
      // use. Targets beyond the eighth are ignored.
      for (size_t i = 0; i < buffers.size(); ++i) {
        const GLuint texture = i < targets ? textures->texture(j.targetSize, j.targets[i], 1) : 0;
        gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_RECTANGLE, texture,
                                   0);
        buffers[i] = GLenum(GL_COLOR_ATTACHMENT0 + i);
      }
      gl->glDrawBuffers(GLsizei(std::max<size_t>(targets, 1)), buffers.data());
      // An incomplete framebuffer skips only the trial draw; the linked program is still handed
      // over.
      if (targets > 0 && gl->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        gl->glUseProgram(built.program);
        for (size_t t = 0; t < j.textures.size(); ++t) {
          const auto location = built.locations.find(j.textures[t].uniform);
          // Sampler values live in the program and so travel with it; an adopting KXProgram starts
          // with an empty cache and writes its own on first use.
          if (location != built.locations.end()) gl->glUniform1i(location->second, GLint(t));
          gl->glActiveTexture(GLenum(GL_TEXTURE0 + t));
          gl->glBindTexture(GL_TEXTURE_RECTANGLE, textures->texture(j.textures[t].size, j.textures[t].format, 0));
          gl->glBindSampler(GLuint(t), samplers[j.textures[t].linear ? 1 : 0]);
        }
        // A 1920 x 1080 target is drawn as 4 x 4, a 2 x 2 one as 2 x 2.
        gl->glViewport(0, 0, std::min(j.targetSize.width, kTrialPassSize), std::min(j.targetSize.height, kTrialPassSize));
        gl->glBindVertexArray(vertexArray);
        gl->glDrawArrays(GL_TRIANGLES, 0, 3);
        gl->glUseProgram(0);
      }
      for (size_t i = 0; i < targets; ++i) {
        gl->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_TEXTURE_RECTANGLE, 0, 0);
      }
      gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    // The program and all done with it are complete before another context uses it.
    if (gl) gl->glFinish();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.push_back(std::move(built));
      hasResults_.store(true, std::memory_order_release);
      // Lowered after the result is published, so a caller that sees the count reach 0 can already
      // find the results.
      outstanding_.fetch_sub(1, std::memory_order_acq_rel);
    }
  }

  // Programs never taken go with the builder (each worker deletes those finished before it stopped).
  if (gl) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The programs are shared between the contexts, so the first worker here deletes the other
    // workers' results too; clearing the list keeps the next from deleting them again.
    for (const Built& built : done_) {
      if (built.program) gl->glDeleteProgram(built.program);
    }
    done_.clear();
    // Must happen before doneCurrent, as the destructor makes GL calls.
    textures.reset();
    gl->glDeleteFramebuffers(1, &framebuffer);
    gl->glDeleteVertexArrays(1, &vertexArray);
    gl->glDeleteSamplers(2, samplers.data());
    gl->glFinish();
  }
  if (current) worker.context->doneCurrent();
  // Leaves the context with no thread, so it is not tied to one that has ended.
  worker.context->moveToThread(nullptr);
}
