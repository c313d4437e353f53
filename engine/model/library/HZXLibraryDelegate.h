#pragma once

#include <memory>

class HZXDatabase;

// Supplies the library's database (the application's synth window controller). Held weakly by the library.
class HZXLibraryDelegate {
 public:
  virtual ~HZXLibraryDelegate() = default;
  virtual std::shared_ptr<HZXDatabase> database() = 0;
};
