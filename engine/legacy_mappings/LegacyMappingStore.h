// The engine's mapping persistence over the legacy mapping file, installed process-wide with
// installLegacyMappingStore(). The remote-control system loads through it when created, reports
// every change of its mappings and saves once more at release.
//
// Saving: a change is written about a second after the last one (the debounce), on a writer
// thread of the store's own, so a crash loses at most that second of learning and the render
// queue never waits on the disk; the save at release cancels a write still waiting, follows any
// write in flight and writes at once, on the releasing thread. Failures log "MIDI Mappings not
// saved: " with the error's text.
//
// Loading: no file is a first launch. A file that exists but does not load is moved aside as
// "globalMidiMappings.unreadable.plist" (numbered when taken), logged and reported through
// `unreadable_file_kept`, and the run's mappings are written to a fresh file; when it cannot be
// moved, the run writes nothing, so the file survives.
//
// Threads: load on the creating thread, changed on the render queue, save on the releasing
// thread; the writer thread only writes. Every member is safe to call from those threads.
#pragma once

#include "engine/legacy_mappings/LegacyError.h"
#include "engine/remote/MappingPersistence.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vexel_legacy_rc_mappings {

// A stored file that did not load and now lives under another name.
struct UnreadableFileKept {
  std::filesystem::path file;
  std::filesystem::path kept_as;
  std::string error;  // why it did not load
};

class LegacyMappingStore : public hzx::rc::MappingPersistence {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    std::chrono::milliseconds debounce{1000};  // from the last change to its write
    Clock clock;                               // the steady clock unless set
    // Called on the loading thread, once per file kept aside; may be empty.
    std::function<void(const UnreadableFileKept&)> unreadable_file_kept;
  };

  LegacyMappingStore();
  explicit LegacyMappingStore(Options options);
  // Writes a change still waiting, then stops the writer thread.
  ~LegacyMappingStore() override;

  hzx::rc::MappingLoadResult load() override;
  void changed(std::vector<hzx::rc::PathMapping> mappings) override;
  void save(std::vector<hzx::rc::PathMapping> mappings) override;

  // For clocks that jump: wakes the writer and returns once it has compared the clock with the
  // due time of the waiting change (and written it when due).
  void checkDueWrite();
  // Writes that reached the disk or failed, since the store was made.
  std::size_t writeCount() const { return writes_.load(); }
  // Waits until writeCount() reaches `count`; false when `timeout` passed first.
  bool waitForWriteCount(std::size_t count, std::chrono::milliseconds timeout);

 private:
  struct Pending {
    std::vector<hzx::rc::PathMapping> mappings;
    std::uint64_t generation = 0;
    std::chrono::steady_clock::time_point due;
  };

  void runWriter();
  void write(std::vector<hzx::rc::PathMapping> mappings, std::uint64_t generation);

  Options options_;
  std::mutex mutex_;  // guards everything below up to writer_
  std::condition_variable wake_;
  std::condition_variable checked_;
  std::optional<Pending> pending_;
  std::uint64_t generation_ = 0;
  std::uint64_t checks_requested_ = 0;
  std::uint64_t checks_done_ = 0;
  bool stopping_ = false;
  // The run's file, fixed by load; or why there is none.
  std::optional<std::filesystem::path> file_;
  std::optional<Error> file_error_;
  bool writes_allowed_ = true;
  // What the file holds, sorted by path (each path has one mapping), when known: a change report
  // of the same set (the loaded mappings finding their controls) writes nothing.
  std::optional<std::vector<hzx::rc::PathMapping>> on_disk_;
  bool writer_busy_ = false;  // the writer thread is writing: on_disk_ may be about to change
  std::thread writer_;

  std::mutex write_mutex_;  // one write at a time; a write older than the last one written is dropped
  std::uint64_t written_generation_ = 0;
  std::atomic<std::size_t> writes_{0};
  std::condition_variable written_;  // with mutex_, after each write
};

// Makes a store and installs it as the engine's mapping persistence (hzx::rc::setDefaultMappingPersistence).
std::shared_ptr<LegacyMappingStore> installLegacyMappingStore(LegacyMappingStore::Options options = {});

}  // namespace vexel_legacy_rc_mappings
