// Builds the layer's GL programs on a thread of its own, in a GL context that shares objects with the
// render context, so that no frame waits for a compile. A job is a fragment source and the pass it is
// for: after linking, the worker draws that pass once into a corner of targets of the same formats,
// reading textures of the same sizes and formats through the same kinds of sampler, because drivers
// such as llvmpipe generate the machine code of a program at its first draw for each such state (the
// link alone is a small part). That code is kept per context, so the render context's first draw of the
// program finds it in the driver's shader cache rather than compiling it again; with the cache turned
// off (MESA_SHADER_CACHE_DISABLE) the render context still compiles at that draw.
//
// Each program is finished (glFinish on the worker) before it is handed over, and its active uniforms'
// locations are looked up on the worker. Results are taken on the render thread (take()), which turns
// them into KXPrograms of its own context; a failed build comes back with its log and no program.
//
// Several workers, each with a context of its own in the same share group, build jobs side by side (a
// cold shader cache at start-up has a few dozen programs to build, and the driver compiles each on
// the thread that draws it first).
//
// Threads: create and destroy it on the GUI thread (its offscreen surfaces need that thread); enqueue()
// from any thread; take() from the thread that has the render context current.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/kestrix/KXTypes.h"

class QOpenGLContext;
class QOffscreenSurface;

class KXProgramBuilder {
 public:
  // A texture the pass reads: its sampler uniform, size, format and whether it is sampled between pixels.
  struct Texture {
    std::string uniform;
    KXSize size;
    KXPixelFormat format = KXPixelFormat::RGBA16F;
    bool linear = false;
  };
  struct Job {
    std::string fragmentSource;
    std::string what;  // names the program in log lines
    // The pass: its render targets' formats (location 0 first) and size, and the textures it reads.
    std::vector<KXPixelFormat> targets;
    KXSize targetSize;
    std::vector<Texture> textures;
    // Wanted ahead of need: queued behind every job a frame waits for (started in the order asked among
    // each kind).
    bool ahead = false;
    // Wanted in case: no filter asked for it yet (every kind of filter's programs, queued at start-up);
    // queued behind every other job, those not ahead first.
    bool spare = false;
  };
  struct Built {
    uint64_t id = 0;
    KXGLuint program = 0;  // 0 when the build failed
    std::string what;
    std::string failure;   // the log line of a failed build
    std::string errorLog;  // its compile or link log
    std::unordered_map<std::string, KXGLint> locations;  // every active uniform
  };

  // Null (logged) when no context sharing objects with `share` can be made. GUI thread; `share` must
  // not be current on another thread meanwhile. `workers` threads (at least one; fewer when not that
  // many contexts can be made).
  static std::unique_ptr<KXProgramBuilder> create(QOpenGLContext& share, int workers = 1);
  // The workers a machine with `cores` cores is given: a quarter of them, one to four.
  static int workersForCores(unsigned cores);
  // Stops the workers after the jobs under way; programs not taken are deleted there.
  ~KXProgramBuilder();
  KXProgramBuilder(const KXProgramBuilder&) = delete;
  KXProgramBuilder& operator=(const KXProgramBuilder&) = delete;

  // Queues a build; answers its id (never 0). Any thread.
  uint64_t enqueue(Job job);
  // Moves finished builds into `into` (appended); false when there were none. Does not wait for the
  // worker beyond the moment it holds the lock to hand a result over.
  bool take(std::vector<Built>& into);
  bool hasResults() const { return hasResults_.load(std::memory_order_acquire); }
  // Jobs queued or under way.
  size_t outstanding() const { return outstanding_.load(std::memory_order_acquire); }
  // Takes job `id` back while the worker has not started it (the caller builds it itself): true then.
  bool withdraw(uint64_t id, Job& job);
  // A job `id` not started yet is now wanted: a spare one is spare no more, and with `urgent` one
  // ahead is no longer ahead (a frame will wait for it); it moves behind the queued jobs of its new
  // rank. Any thread.
  void promote(uint64_t id, bool urgent);
  size_t workers() const { return workers_.size(); }

  // Test hook: while held, the worker starts no job (the one under way finishes).
  void setHeld(bool held);
  bool isHeld() const;

 private:
  struct Worker {
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOffscreenSurface> surface;
    std::thread thread;
  };
  KXProgramBuilder() = default;
  void run(Worker& worker);

  std::vector<std::unique_ptr<Worker>> workers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<uint64_t, Job>> jobs_;
  std::vector<Built> done_;
  uint64_t nextId_ = 1;
  bool stopping_ = false;
  bool held_ = false;
  std::atomic<bool> hasResults_{false};
  std::atomic<size_t> outstanding_{0};
};
