/*
 * Holds the inputs, the selection, the size and the delegate under one mutex. Getters return
 * copies and setters replace a value whole, so a reader on another thread never sees one half
 * written. The searches take their list through the virtual inputs() and work on that copy after
 * the lock is released.
 */
#include "engine/render/video_in/HZXVideoInputManager.h"

HZXVideoInputManager::HZXVideoInputManager(std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions)
    : delegate_(std::move(delegate)), dimensions_(dimensions) {}

std::vector<HZXVideoIOReference> HZXVideoInputManager::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

void HZXVideoInputManager::setInputs(std::vector<HZXVideoIOReference> inputs) {
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_ = std::move(inputs);
}

std::optional<HZXVideoIOReference> HZXVideoInputManager::selectedInput() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selected_;
}

void HZXVideoInputManager::setSelectedInput(const std::optional<HZXVideoIOReference>& reference) {
  storeSelectedInput(reference);
}

// The non-virtual way to record a choice: selected_ is private, so an override of setSelectedInput
// stores through here.
void HZXVideoInputManager::storeSelectedInput(const std::optional<HZXVideoIOReference>& reference) {
  std::lock_guard<std::mutex> lock(mutex_);
  selected_ = reference;
}

std::optional<HZXVideoIOReference> HZXVideoInputManager::findInputOrSimilar(const HZXVideoIOReference& reference) const {
  // inputs() takes the non-recursive mutex, so it must not be held here.
  const std::vector<HZXVideoIOReference> all = inputs();
  for (const auto& input : all) {
    if (input.isEqualToReference(reference)) return input;
  }
  // Two absent names compare equal, so without this check a nameless reference would match the
  // first nameless input.
  if (!reference.name()) return std::nullopt;
  // A second pass, so that an exact match late in the list still beats an earlier input that
  // shares only the name.
  for (const auto& input : all) {
    if (input.name() == reference.name()) return input;
  }
  return std::nullopt;
}

std::optional<HZXVideoIOReference> HZXVideoInputManager::anyInput() const {
  const std::vector<HZXVideoIOReference> all = inputs();
  if (all.empty()) return std::nullopt;
  return all.front();
}

void HZXVideoInputManager::setDimensions(QSizeF dimensions) {
  std::lock_guard<std::mutex> lock(mutex_);
  dimensions_ = dimensions;
}

QSizeF HZXVideoInputManager::dimensions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dimensions_;
}

std::shared_ptr<HZXVideoInputManagerDelegate> HZXVideoInputManager::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The strong pointer keeps the delegate alive while the caller uses it; it is null once the
  // delegate is gone.
  return delegate_.lock();
}

void HZXVideoInputManager::setDelegate(std::weak_ptr<HZXVideoInputManagerDelegate> delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = std::move(delegate);
}
