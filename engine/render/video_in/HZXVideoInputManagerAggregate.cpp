/*
 * Presents several input managers as one, keyed by source type, and stands between them and a
 * single owner. It plays both roles of the delegate pair: a manager to the owner above, the
 * delegate of each child below. Listing, selection and size go down to every child, while a frame
 * request goes to one child, picked by the type of the selection stored here. Reports travel back
 * up with this object as the sender in place of the child.
 */
#include "engine/render/video_in/HZXVideoInputManagerAggregate.h"

#include "engine/render/video_in/HZXVideoInputManagerPipeWire.h"
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"

// Starts with no children: addChildOfType hands out weak_from_this(), which only works once a
// shared_ptr owns the object. An empty maker is replaced here, so maker_ can be called without a
// check.
std::shared_ptr<HZXVideoInputManagerAggregate> HZXVideoInputManagerAggregate::create(
    std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions, ChildMaker maker) {
  return std::shared_ptr<HZXVideoInputManagerAggregate>(
      new HZXVideoInputManagerAggregate(std::move(delegate), dimensions, maker ? std::move(maker) : &makeSystemChild));
}

HZXVideoInputManagerAggregate::HZXVideoInputManagerAggregate(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                             QSizeF dimensions, ChildMaker maker)
    : HZXVideoInputManager(std::move(delegate), dimensions), maker_(std::move(maker)) {}

std::shared_ptr<HZXVideoInputManager> HZXVideoInputManagerAggregate::makeSystemChild(
    int64_t type, std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions) {
  if (type == HZXVideoIOReference::kWebcam) {
    // Other programs' streams are the PipeWire input's (type 2): each source once in a picker.
    return HZXVideoInputManagerWebcam::create(std::move(delegate), dimensions, nullptr, false);
  }
  if (type == HZXVideoIOReference::kSyphon) return HZXVideoInputManagerPipeWire::create(std::move(delegate), dimensions);
  return nullptr;
}

void HZXVideoInputManagerAggregate::addChildOfType(int64_t type) {
  if (type == HZXVideoIOReference::kNone || children_.count(type)) return;
  std::shared_ptr<HZXVideoInputManager> child = maker_(type, weak_from_this(), dimensions());
  if (!child) return;
  // Registered before it lists anything: populateInputsList reports inputs through this object,
  // and an owner that answers by calling inputs() or childOfType() must already find the child.
  children_[type] = child;
  child->populateInputsList();
}

std::shared_ptr<HZXVideoInputManager> HZXVideoInputManagerAggregate::childOfType(int64_t type) const {
  auto found = children_.find(type);
  return found == children_.end() ? nullptr : found->second;
}

void HZXVideoInputManagerAggregate::populateInputsList() {
  performActionOnAllChildren([](HZXVideoInputManager& child) { child.populateInputsList(); });
}

std::vector<HZXVideoIOReference> HZXVideoInputManagerAggregate::inputs() const {
  std::vector<HZXVideoIOReference> all;
  // The map is ordered by type number, so type 1 (cameras) comes out before type 2.
  for (const auto& [type, child] : children_) {
    std::vector<HZXVideoIOReference> some = child->inputs();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

void HZXVideoInputManagerAggregate::setSelectedInput(const std::optional<HZXVideoIOReference>& reference) {
  storeSelectedInput(reference);
  // Children of another type must hear of it too, because that is how they let go. Selecting a
  // type 2 source makes the camera child store nothing and detach its camera, while the PipeWire
  // child starts a stream.
  performActionOnAllChildren([&](HZXVideoInputManager& child) { child.setSelectedInput(reference); });
}

void HZXVideoInputManagerAggregate::setDimensions(QSizeF dimensions) {
  HZXVideoInputManager::setDimensions(dimensions);
  performActionOnAllChildren([&](HZXVideoInputManager& child) { child.setDimensions(dimensions); });
}

std::optional<HZXVideoIOReference> HZXVideoInputManagerAggregate::anyInput() const {
  if (auto camera = anyInputOfType(HZXVideoIOReference::kWebcam)) return camera;
  return anyInputOfType(HZXVideoIOReference::kSyphon);
}

std::optional<HZXVideoIOReference> HZXVideoInputManagerAggregate::anyInputOfType(int64_t type) const {
  auto child = childOfType(type);
  return child ? child->anyInput() : std::nullopt;
}

void HZXVideoInputManagerAggregate::performActionWithLatestFrame(const HZXVideoFrameAction& action) {
  const std::optional<HZXVideoIOReference> selected = selectedInput();
  if (!selected || selected->type() == HZXVideoIOReference::kNone) return;
  // Reads children_ on the render queue without a lock, which holds only as long as no child is
  // added after creation.
  auto found = children_.find(selected->type());
  if (found != children_.end()) found->second->performActionWithLatestFrame(action);
}

void HZXVideoInputManagerAggregate::performActionOnChildOfType(const std::function<void(HZXVideoInputManager&)>& action,
                                                               int64_t type) {
  if (type == HZXVideoIOReference::kNone) return;
  if (auto child = childOfType(type)) action(*child);
}

void HZXVideoInputManagerAggregate::performActionOnAllChildren(const std::function<void(HZXVideoInputManager&)>& action) {
  for (const auto& [type, child] : children_) action(*child);
}

// Children get the context through here, some of them while they are being created; it is null
// once the owner is gone.
std::shared_ptr<KXContext> HZXVideoInputManagerAggregate::kestrixContext() {
  auto owner = delegate();
  return owner ? owner->kestrixContext() : nullptr;
}

void HZXVideoInputManagerAggregate::videoInputManagerInputAdded(HZXVideoInputManager&, const HZXVideoIOReference& input) {
  if (auto owner = delegate()) owner->videoInputManagerInputAdded(*this, input);
}

// By now the child has dropped its own selection if this input was the selected one. The selection
// stored here stays until setSelectedInput is called.
void HZXVideoInputManagerAggregate::videoInputManagerInputRemoved(HZXVideoInputManager&,
                                                                  const HZXVideoIOReference& input) {
  if (auto owner = delegate()) owner->videoInputManagerInputRemoved(*this, input);
}
