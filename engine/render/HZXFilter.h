// Base of every GPU filter of the engine and the application: a KXFilter whose kernel text comes
// from a file named after the filter's class with the extension "fsh" in the "HZXKitKernels"
// resource folder shipped with the program, or (application filters) from base64 text the class
// carries. Subclasses name their inputs and controls through the KXFilter hooks. Render thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/kestrix/KXFilter.h"

class HZXFilter : public KXFilter {
 public:
  // stringFromBundle("HZXKitKernels", <this class's name>).
  std::optional<std::string> stringFromSharedBundle();
  // The UTF-8 text of the file `filename`.fsh in the resource folder `bundleName`; none (and the
  // line "Error loading <filename>.fsh" logged) when it cannot be read.
  static std::optional<std::string> stringFromBundle(const std::string& bundleName, const std::string& filename);
  // Exactly `length` bytes of standard base64, decoded and taken as UTF-8 text; none when the
  // bytes are not base64 or the text is not UTF-8.
  static std::optional<std::string> stringWithBytes(const char* bytes, size_t length);

  // The kernel file named after the object's class (a subclass without its own kernelSource reads
  // the file of its own name); empty when it cannot be read.
  std::string kernelSource() override;

  // The name of the object's class without namespaces ("HZXFilterAverage3").
  std::string className() const;
  // Folders searched for resource folders, in order: <program folder>/../share/vexel, then the
  // program's folder.
  static std::vector<std::string> resourceRoots();
};
