/*
 * Keeps the stored mappings in step with the engine by holding only the newest list and writing it
 * once changes pause. load() fixes the file for the run and remembers its content; changed()
 * compares against that content and leaves a waiting list for runWriter(), while save() and the
 * destructor write on the calling thread. All of these meet in write(), where generation numbers
 * taken under mutex_ decide which list is newer. Two locks are used, write_mutex_ always before
 * mutex_, and mutex_ is never held during disk work.
 */
#include "engine/legacy_mappings/LegacyMappingStore.h"

#include "engine/legacy_mappings/LegacyMappingsFile.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/RCLog.h"

#include <algorithm>
#include <cerrno>

namespace vexel_legacy_rc_mappings {

namespace rclog = hzx::rc::log;

namespace {

// Gives a list one fixed order, so two lists holding the same mappings compare equal whatever
// order they arrived in.
std::vector<hzx::rc::PathMapping> sortedByPath(std::vector<hzx::rc::PathMapping> mappings) {
  std::sort(mappings.begin(), mappings.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return mappings;
}

}  // namespace

LegacyMappingStore::LegacyMappingStore() : LegacyMappingStore(Options{}) {}

LegacyMappingStore::LegacyMappingStore(Options options) : options_(std::move(options)) {
  // Filled in once here, so later calls of the clock need no test for an empty function.
  if (!options_.clock) options_.clock = [] { return std::chrono::steady_clock::now(); };
}

LegacyMappingStore::~LegacyMappingStore() {
  std::optional<Pending> last;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Taken under the lock before the join, so the writer thread cannot write the same list as
    // well; stopping_ makes later change reports return at once.
    last = std::move(pending_);
    pending_.reset();
  }
  wake_.notify_all();
  if (writer_.joinable()) writer_.join();
  if (last) write(std::move(last->mappings), last->generation);
}

hzx::rc::MappingLoadResult LegacyMappingStore::load() {
  auto path = mappings_plist_path();
  {
    std::lock_guard lock(mutex_);
    writes_allowed_ = true;
    file_.reset();
    file_error_.reset();
    on_disk_.reset();
    if (auto* error = std::get_if<Error>(&path)) {
      // Kept for write(), which then reports this error instead of locating the folder again.
      file_error_ = *error;
    } else {
      file_ = std::get<std::filesystem::path>(path);
    }
  }
  if (auto* error = std::get_if<Error>(&path)) return hzx::rc::MappingLoadFailure{error->text(), true};
  const auto& file = std::get<std::filesystem::path>(path);

  auto loaded = load_legacy_midi_mappings(file);
  if (auto* mappings = std::get_if<std::vector<hzx::rc::PathMapping>>(&loaded)) {
    std::lock_guard lock(mutex_);
    // The sorted copy is for comparing only; the caller receives the mappings in document order.
    on_disk_ = sortedByPath(*mappings);
    return std::move(*mappings);
  }
  const Error& error = std::get<Error>(loaded);
  // No file where it would be (a first launch, or a file standing where a folder belongs): nothing stored.
  const bool nothingStored = error.kind() == Error::Kind::Io && (error.code() == std::errc::no_such_file_or_directory ||
                                                                 error.code() == std::errc::not_a_directory);
  if (nothingStored) return hzx::rc::MappingLoadFailure{error.text(), true};

  auto kept = keep_unreadable_file_aside(file);
  if (auto* keepError = std::get_if<Error>(&kept)) {
    rclog::error(rclog::kSystemTarget, "MIDI Mappings file " + file.string() + " could not be read nor moved aside (" +
                                           keepError->text() + "); no mapping is saved in this run");
    std::lock_guard lock(mutex_);
    // write() returns early on this flag, so neither a change nor the save at release replaces the
    // file that could not be moved.
    writes_allowed_ = false;
    return hzx::rc::MappingLoadFailure{error.text(), false};
  }
  const auto& keptAs = std::get<std::filesystem::path>(kept);
  rclog::warn(rclog::kSystemTarget,
              "MIDI Mappings file " + file.string() + " could not be read and was kept as " + keptAs.string());
  // Called with no lock held, so the callback may call back into the store.
  if (options_.unreadable_file_kept) options_.unreadable_file_kept(UnreadableFileKept{file, keptAs, error.text()});
  return hzx::rc::MappingLoadFailure{error.text(), true};
}

void LegacyMappingStore::changed(std::vector<hzx::rc::PathMapping> mappings) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // While a write is in flight, on_disk_ still describes the old content. If the file holds A, B
    // is being written and the user goes back to A, skipping here would leave B on disk.
    if (!writer_busy_ && on_disk_ && *on_disk_ == sortedByPath(mappings)) {
      pending_.reset();  // back to what the file holds
      return;
    }
    // Each change replaces the waiting list and starts the delay anew: with a debounce of 1000 ms,
    // changes at 0, 400 and 900 ms give one write, due at 1900 ms.
    pending_ = Pending{std::move(mappings), ++generation_, options_.clock() + options_.debounce};
    if (!writer_.joinable()) writer_ = std::thread([this] { runWriter(); });
  }
  wake_.notify_all();
}

void LegacyMappingStore::save(std::vector<hzx::rc::PathMapping> mappings) {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    pending_.reset();  // the release writes the newer list
    generation = ++generation_;
  }
  // Outside the lock, because write() takes mutex_ itself and would otherwise deadlock.
  write(std::move(mappings), generation);
}

void LegacyMappingStore::checkDueWrite() {
  std::unique_lock lock(mutex_);
  // The thread starts with the first change that needs a write, so without it nothing can be
  // waiting.
  if (!writer_.joinable()) return;
  // A ticket: if three checks were requested before, this one waits for checks_done_ to reach 4,
  // which an earlier round cannot satisfy.
  const std::uint64_t target = ++checks_requested_;
  wake_.notify_all();
  checked_.wait(lock, [&] { return checks_done_ >= target || stopping_; });
}

bool LegacyMappingStore::waitForWriteCount(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return written_.wait_for(lock, timeout, [&] { return writes_.load() >= count; });
}

// Holds mutex_ except while writing or waiting.
void LegacyMappingStore::runWriter() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_ && options_.clock() >= pending_->due) {
      // Moved out before unlocking, so a change arriving during the write becomes a new waiting
      // list and gets its own turn.
      Pending due = std::move(*pending_);
      pending_.reset();
      writer_busy_ = true;
      lock.unlock();
      write(std::move(due.mappings), due.generation);
      lock.lock();
      writer_busy_ = false;
      // Looks again before answering any check, so checkDueWrite() returns only after a due list
      // has been written.
      continue;
    }
    checks_done_ = checks_requested_;
    checked_.notify_all();
    if (pending_) {
      // Bounded in real time as well, so a clock that jumps is looked at again.
      const auto left = std::min<std::chrono::steady_clock::duration>(pending_->due - options_.clock(), options_.debounce);
      wake_.wait_for(lock, left);
    } else {
      wake_.wait(lock);
    }
  }
  // Frees callers of checkDueWrite() that are still waiting when the thread stops.
  checks_done_ = checks_requested_;
  checked_.notify_all();
}

void LegacyMappingStore::write(std::vector<hzx::rc::PathMapping> mappings, std::uint64_t generation) {
  std::lock_guard writing(write_mutex_);
  // If a change took generation 4 and the save at release took 5 and got here first, 4 is dropped.
  // The number is recorded before the attempt, so a failed write also bars older lists.
  if (generation <= written_generation_) return;  // a newer list is already on disk
  written_generation_ = generation;
  std::optional<std::filesystem::path> file;
  std::optional<Error> fileError;
  {
    std::lock_guard lock(mutex_);
    if (!writes_allowed_) return;
    file = file_;
    fileError = file_error_;
  }
  if (!file && !fileError) {
    // Saved without a load: the file is located now.
    auto path = mappings_plist_path();
    if (auto* error = std::get_if<Error>(&path)) {
      fileError = *error;
    } else {
      file = std::get<std::filesystem::path>(path);
    }
  }
  std::optional<Error> failure = fileError;
  // Copied before the list is moved away; the file itself keeps the caller's order.
  std::vector<hzx::rc::PathMapping> written = sortedByPath(mappings);
  if (file) failure = save_legacy_midi_mappings(std::move(mappings), *file);
  {
    std::lock_guard lock(mutex_);
    ++writes_;
    if (failure) {
      // After a failure the content is treated as unknown, so the next change is written even if
      // it equals the last known list.
      on_disk_.reset();
    } else {
      on_disk_ = std::move(written);
    }
  }
  written_.notify_all();
  if (failure) rclog::error(rclog::kSystemTarget, "MIDI Mappings not saved: " + failure->text());
}

std::shared_ptr<LegacyMappingStore> installLegacyMappingStore(LegacyMappingStore::Options options) {
  auto store = std::make_shared<LegacyMappingStore>(std::move(options));
  hzx::rc::setDefaultMappingPersistence(store);
  return store;
}

}  // namespace vexel_legacy_rc_mappings
