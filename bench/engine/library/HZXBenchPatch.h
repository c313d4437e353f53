#pragma once
// The patch the library benchmarks store: sixteen modules, each with ten knobs holding four snapshot values, two
// choices, three inputs (the first cabled to the previous module's output) and one output; about 33 KB stored.
// Beside it, the library delegate both benchmarks open their library with.

#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXLibraryDelegate.h"

#include <memory>
#include <string>
#include <utility>

namespace hzx_bench {

// Answers one database, held for the library (which holds its delegate weakly).
class StaticDelegate : public HZXLibraryDelegate {
 public:
  explicit StaticDelegate(std::shared_ptr<HZXDatabase> db) : db_(std::move(db)) {}
  std::shared_ptr<HZXDatabase> database() override { return db_; }
  std::shared_ptr<HZXDatabase> db_;
};

constexpr int kModules = 16;

inline std::shared_ptr<Patch> makeBenchPatch(int index) {
  auto patch = Patch::make();
  patch->setName("Patch " + std::to_string(index));
  patch->setPatchVersion(5);
  std::shared_ptr<PortOut> previous;
  for (int m = 0; m < kModules; ++m) {
    auto module = Module::make();
    module->setModuleType(m % 2 ? "Oscillator" : "Mixer");
    module->setName("module" + std::to_string(m));
    for (int p = 0; p < 10; ++p) {  // knobs with their four snapshot values
      auto param = ParamScalarSnapshots::make();
      param->setName("knob" + std::to_string(p));
      param->setValue(0.01 * (index + p + m));
      param->setValue0(0.1 * p);
      param->setValue1(0.2 * p);
      param->setValue2(0.3 * p);
      param->setValue3(0.4 * p);
      module->addParam(param);
    }
    for (int c = 0; c < 2; ++c) {
      auto choice = ParamChoice::make();
      choice->setName("choice" + std::to_string(c));
      choice->setValue(c + m % 3);
      module->addParam(choice);
    }
    for (int i = 0; i < 3; ++i) {
      auto in = PortIn::make();
      in->setName("in" + std::to_string(i));
      if (previous && i == 0) {
        in->setInputID(previous->uuid());
        previous->addOutputID(in->uuid());
      }
      module->addPort(in);
    }
    auto out = PortOut::make();
    out->setName("out");
    module->addPort(out);
    previous = out;
    patch->addModule(module);
  }
  patch->setModifiedDateToNow();
  return patch;
}

}  // namespace hzx_bench
