// The source picker's model: the references in the order they were added, and which entry is
// selected. The selection is an entry, not a value: it follows its entry when earlier entries go
// and is lost when its own entry goes. Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoIOReference.h"

#include <cstddef>
#include <optional>
#include <vector>

class HZXVideoIOReferenceList {
 public:
  static constexpr size_t kNotFound = size_t(-1);

  void add(const HZXVideoIOReference& reference) { refs_.push_back(reference); }
  // Removes every entry equal to the reference; the selection goes with its entry.
  void remove(const HZXVideoIOReference& reference);
  // The selected entry; none when nothing is selected.
  std::optional<HZXVideoIOReference> selectedReference() const;
  size_t selectedIndex() const { return selected_; }
  // The index must name an entry.
  void setSelectedIndex(size_t index);
  void clearSelection() { selected_ = kNotFound; }
  // The first entry equal to the reference (identifier and type), or kNotFound.
  size_t indexOfReference(const HZXVideoIOReference& reference) const;
  const HZXVideoIOReference& referenceAtIndex(size_t index) const { return refs_.at(index); }
  size_t count() const { return refs_.size(); }

 private:
  std::vector<HZXVideoIOReference> refs_;
  size_t selected_ = kNotFound;
};
