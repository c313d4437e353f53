// Where a video-input state keeps its chosen source: the module's params (travel with the patch),
// this machine's settings, or memory. Reading a storage with nothing stored answers a reference
// without identifier (or none at all); both mean "no source wanted".
#pragma once

#include "engine/render/video_in/HZXVideoIOReference.h"

#include <optional>

class HZXVideoIOReferenceStorage {
 public:
  virtual ~HZXVideoIOReferenceStorage() = default;
  virtual std::optional<HZXVideoIOReference> reference() const = 0;
  virtual void setReference(const std::optional<HZXVideoIOReference>& reference) = 0;
  // A choice is stored: for the params and the settings, an identifier; for memory, any reference.
  virtual bool isReferenceStored() const = 0;
};

// Keeps the reference itself; nothing is persisted. Any one thread.
class HZXInMemoryVideoRefStorage : public HZXVideoIOReferenceStorage {
 public:
  std::optional<HZXVideoIOReference> reference() const override { return ref_; }
  void setReference(const std::optional<HZXVideoIOReference>& reference) override { ref_ = reference; }
  bool isReferenceStored() const override { return ref_.has_value(); }

 private:
  std::optional<HZXVideoIOReference> ref_;
};
