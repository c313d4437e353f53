// Where the mappings of the remote-control engine persist between runs: read once when the
// system is created, written once when it is released. The legacy mapping file provides the
// implementation; the system works without one (nothing is loaded or saved).
#pragma once

#include "engine/remote/Output.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace hzx::rc {

class MappingPersistence {
 public:
  virtual ~MappingPersistence() = default;
  // The stored mappings, or the text of the error that kept them from loading (no file yet, an
  // unreadable or undecodable file). Called on the creating thread.
  virtual std::variant<std::vector<PathMapping>, std::string> load() = 0;
  // Writes the mappings, reporting its own failures. A stored file that existed but failed to
  // load must survive this save. Called once, on the releasing thread.
  virtual void save(std::vector<PathMapping> mappings) = 0;
};

}  // namespace hzx::rc
