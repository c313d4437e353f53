// Where the mappings of the remote-control engine persist between runs: read once when the
// system is created, reported after every change, written once more when it is released. The
// legacy mapping file provides the implementation; the system works without one (nothing is
// loaded or saved).
#pragma once

#include "engine/remote/Output.h"

#include <string>
#include <variant>
#include <vector>

namespace hzx::rc {

// Why the stored mappings did not load, and whether this run may write over what is stored.
struct MappingLoadFailure {
  std::string text;
  // False while a stored file that could not be read still stands where the mappings are
  // written: the system then reports and saves nothing in this run, so the file survives. True
  // when nothing was stored (a first launch) or the unreadable file was kept under another name.
  bool overwrite_allowed = false;
};

using MappingLoadResult = std::variant<std::vector<PathMapping>, MappingLoadFailure>;

class MappingPersistence {
 public:
  virtual ~MappingPersistence() = default;
  // The stored mappings, or why they did not load. Called once per system, on the creating thread.
  virtual MappingLoadResult load() = 0;
  // Every mapping of the run, after an update that added or removed some. Called on the thread
  // that updates the system (the render queue): it must not block or touch the disk there.
  virtual void changed(std::vector<PathMapping> mappings) { (void)mappings; }
  // Writes the mappings, reporting its own failures. Called once, on the releasing thread.
  virtual void save(std::vector<PathMapping> mappings) = 0;
};

}  // namespace hzx::rc
