/*
 * Turns a stored wish for a video source into the input in use, and keeps the two in step as
 * inputs appear, vanish or are picked. Startup, picker choices and newly added inputs meet in
 * setSourceWithReference, which ends in useInputWithReference or useNoInput; both update the
 * selection, picker, manager and delegate in that order. Only real choices are written to storage:
 * losing an input leaves the stored wish alone, so the same input is taken up again when it
 * returns.
 */
#include "engine/render/video_in/HZXVideoInputState.h"

#include "foundation/utils/QRVNDispatch.h"

std::shared_ptr<HZXVideoInputState> HZXVideoInputState::create(
    std::weak_ptr<HZXVideoInputStateDelegate> delegate, QSizeF dimensions,
    std::shared_ptr<HZXVideoInputStatePresenterProtocol> presenter,
    std::shared_ptr<HZXVideoIOReferenceStorage> patchStorage,
    std::shared_ptr<HZXVideoIOReferenceStorage> defaultStorage, HZXVideoInputManagerAggregate::ChildMaker maker) {
  // The shared pointer must exist before anything else runs: the presenter and the aggregate are
  // handed it as their back link, and onMainThread relies on weak_from_this.
  std::shared_ptr<HZXVideoInputState> state(new HZXVideoInputState());
  state->delegate_ = std::move(delegate);
  state->presenter_ = std::move(presenter);
  state->patchStorage_ = std::move(patchStorage);
  state->defaultStorage_ = std::move(defaultStorage);
  if (state->presenter_) {
    state->presenter_->setDelegate(state);
    // Added before any input, so None is the picker's first entry.
    state->presenter_->add(state->noneReference_);
  }
  state->inputManager_ = HZXVideoInputManagerAggregate::create(state, dimensions, std::move(maker));
  state->inputManager_->addChildOfType(HZXVideoIOReference::kWebcam);
  state->inputManager_->addChildOfType(HZXVideoIOReference::kSyphon);
  // Runs after both child managers are in place, so the search covers webcams and Syphon sources
  // alike.
  state->restoreSelection();
  return state;
}

void HZXVideoInputState::restoreSelection() {
  const std::optional<HZXVideoIOReference> desired = desiredSelection();
  // Nothing wanted: selected_ stays absent and the delegate is not notified.
  if (!desired || desired->isEmpty()) return;
  if (auto found = inputManager_->findInputOrSimilar(*desired)) {
    setSourceWithReference(found);
    return;
  }
  auto owner = delegate_.lock();
  // A patch that keeps its own sources gets no substitute. useNoInput does not save, so the patch
  // still names the missing input and videoInputManagerInputAdded can select it later.
  if (owner && owner->saveVideoSourcesWithCurrentPatch()) {
    useNoInput();
    return;
  }
  std::optional<HZXVideoIOReference> fallback = inputManager_->anyInputOfType(desired->type());
  if (!fallback) fallback = inputManager_->anyInput();
  // A substitute found here is saved to both storages and replaces the earlier wish; with no input
  // at all, the call falls through to useNoInput and storage stays as it was.
  useInputWithReference(fallback);
}

void HZXVideoInputState::performActionWithLatestFrame(const HZXVideoFrameAction& action) {
  inputManager_->performActionWithLatestFrame(action);
}

void HZXVideoInputState::setDimensions(QSizeF dimensions) { inputManager_->setDimensions(dimensions); }

void HZXVideoInputState::inputWasChosen(const std::optional<HZXVideoIOReference>& reference) {
  setSourceWithReference(reference);
}

std::shared_ptr<KXContext> HZXVideoInputState::kestrixContext() {
  auto owner = delegate_.lock();
  return owner ? owner->kestrixContext() : nullptr;
}

void HZXVideoInputState::onMainThread(std::function<void(HZXVideoInputState&)> work) {
  if (QRVNDispatch::isOnMainQueue()) {
    work(*this);
    return;
  }
  // The reporting thread may hold a lock the main thread takes (PipeWire's loop lock, a device
  // monitor's): it must not wait for the main thread.
  std::weak_ptr<HZXVideoInputState> weakSelf = weak_from_this();
  QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, work = std::move(work)] {
    if (auto self = weakSelf.lock()) work(*self);
  });
}

void HZXVideoInputState::videoInputManagerInputAdded(HZXVideoInputManager&, const HZXVideoIOReference& input) {
  // The input is captured by value because the work may run after the reporter's reference is
  // gone.
  onMainThread([input](HZXVideoInputState& self) {
    if (self.presenter_) self.presenter_->add(input);
    if (self.selected_ && self.selected_->isEqualToReference(input)) return;  // announced again
    const std::optional<HZXVideoIOReference> desired = self.desiredSelection();
    if (!desired) return;
    const std::optional<HZXVideoIOReference> found = self.inputManager_->findInputOrSimilar(*desired);
    // Compared with the search result, so an unrelated newcomer never takes over. Example: camera
    // A is wanted and absent; adding B selects it only if the search returns B as similar, and
    // adding A selects A.
    if (found && *found == input) self.setSourceWithReference(input);
  });
}

void HZXVideoInputState::videoInputManagerInputRemoved(HZXVideoInputManager&, const HZXVideoIOReference& input) {
  onMainThread([input](HZXVideoInputState& self) {
    if (self.presenter_) self.presenter_->remove(input);
    // Goes straight to useNoInput, not setSourceToNone, which would erase the patch's stored
    // choice.
    if (self.selected_ && self.selected_->isEqualToReference(input)) self.useNoInput();
  });
}

std::optional<HZXVideoIOReference> HZXVideoInputState::desiredSelection() {
  // The patch storage is the gate even when the machine's default supplies the answer: a module
  // with nothing stored there wants nothing, whatever the default holds.
  if (!patchStorage_ || !patchStorage_->isReferenceStored()) return std::nullopt;
  auto owner = delegate_.lock();
  if (owner && owner->saveVideoSourcesWithCurrentPatch()) return patchStorage_->reference();
  // This query can write: the first time a default is needed, one is chosen and saved, in the
  // patch storage too.
  saveDefaultVideoSourceIfNeeded();
  return defaultStorage_ ? defaultStorage_->reference() : std::nullopt;
}

void HZXVideoInputState::saveDefaultVideoSourceIfNeeded() {
  if (!defaultStorage_ || defaultStorage_->isReferenceStored()) return;
  if (auto chosen = chooseVideoSourceToBeDefault()) saveReference(chosen);
}

std::optional<HZXVideoIOReference> HZXVideoInputState::chooseVideoSourceToBeDefault() const {
  // A webcam is preferred over a Syphon source; with neither present the result is absent and
  // nothing is saved.
  if (auto camera = inputManager_->anyInputOfType(HZXVideoIOReference::kWebcam)) return camera;
  return inputManager_->anyInputOfType(HZXVideoIOReference::kSyphon);
}

void HZXVideoInputState::saveReference(const std::optional<HZXVideoIOReference>& reference) {
  if (defaultStorage_) defaultStorage_->setReference(reference);
  if (patchStorage_) patchStorage_->setReference(reference);
}

void HZXVideoInputState::setSourceWithReference(const std::optional<HZXVideoIOReference>& reference) {
  if (reference && reference->isNone()) {
    setSourceToNone();
  } else {
    useInputWithReference(reference);
  }
}

void HZXVideoInputState::setSourceToNone() {
  // Only the patch storage is changed; this machine's default survives a choice of None.
  if (patchStorage_) patchStorage_->setReference(HZXVideoIOReference::reference());
  useNoInput();
}

void HZXVideoInputState::useNoInput() {
  selected_ = noneReference_;
  if (presenter_) presenter_->selectInput(noneReference_);
  // Must precede the notification, which asks the manager whether an input is selected.
  inputManager_->setSelectedInput(std::nullopt);
  if (auto owner = delegate_.lock()) owner->clearPortImageForVideoInputState(*this);
  notifyDelegateOfInputChange(std::nullopt);
}

void HZXVideoInputState::useInputWithReference(const std::optional<HZXVideoIOReference>& reference) {
  if (!reference) {
    useNoInput();
    return;
  }
  selected_ = reference;
  if (presenter_) presenter_->selectInput(reference);
  inputManager_->setSelectedInput(reference);
  notifyDelegateOfInputChange(reference);
  saveReference(reference);
}

void HZXVideoInputState::notifyDelegateOfInputChange(const std::optional<HZXVideoIOReference>&) {
  // Read now, not inside the queued work, so a delayed notification reports the state at the time
  // of this change. The parameter is not used.
  const bool hasSource = hasSelectedSource();
  onMainThread([hasSource](HZXVideoInputState& self) {
    if (auto owner = self.delegate_.lock()) owner->hasSelectedSourceUpdated(hasSource, self);
  });
}
