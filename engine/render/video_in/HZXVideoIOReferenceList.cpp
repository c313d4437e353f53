/*
 * Keeps the selected index in step with the list as entries are removed, and looks entries up by
 * reference equality.
 */
#include "engine/render/video_in/HZXVideoIOReferenceList.h"

#include <cassert>

void HZXVideoIOReferenceList::remove(const HZXVideoIOReference& reference) {
  size_t kept = 0;
  size_t selected = kNotFound;
  for (size_t i = 0; i < refs_.size(); ++i) {
    if (refs_[i] == reference) continue;
    // With A, B, C and C selected, removing A moves the selection from 2 to 1; removing C skips
    // this line and leaves kNotFound.
    if (i == selected_) selected = kept;
    refs_[kept++] = refs_[i];
  }
  refs_.resize(kept);
  selected_ = selected;
}

std::optional<HZXVideoIOReference> HZXVideoIOReferenceList::selectedReference() const {
  // kNotFound is the largest size_t, so this check covers an empty selection too.
  if (selected_ >= refs_.size()) return std::nullopt;
  return refs_[selected_];
}

void HZXVideoIOReferenceList::setSelectedIndex(size_t index) {
  assert(index < refs_.size() && "the selected index must name an entry of the list");
  // Where assert is compiled out, an index past the end clears the selection.
  selected_ = index < refs_.size() ? index : kNotFound;
}

size_t HZXVideoIOReferenceList::indexOfReference(const HZXVideoIOReference& reference) const {
  for (size_t i = 0; i < refs_.size(); ++i) {
    if (refs_[i] == reference) return i;
  }
  return kNotFound;
}
