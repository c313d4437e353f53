// The base of every input manager: the inputs it offers now, the one chosen for it, the rendering
// size it captures for, and the delegate told of inputs coming and going. Subclasses (the camera
// manager, the aggregate) fill the list and override selection and the frame path.
//
// Threads: inputs, selection and size are read on the render queue and capture threads while the
// main thread replaces them, so each is read and written whole under a small lock. Reports to the
// delegate come from whatever thread learnt of the change.
#pragma once

#include "engine/render/video_in/HZXVideoIOReference.h"

#include <QSizeF>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class HZXVideoInputManager;
class KXContext;
class KXDrawable;

// The newest frame of a source, as a drawable of the patch (linear light).
using HZXVideoFrameAction = std::function<void(const std::shared_ptr<KXDrawable>& image)>;

class HZXVideoInputManagerDelegate {
 public:
  virtual ~HZXVideoInputManagerDelegate() = default;
  virtual std::shared_ptr<KXContext> kestrixContext() { return nullptr; }
  virtual void videoInputManagerInputAdded(HZXVideoInputManager& /*manager*/, const HZXVideoIOReference& /*input*/) {}
  virtual void videoInputManagerInputRemoved(HZXVideoInputManager& /*manager*/, const HZXVideoIOReference& /*input*/) {}
};

class HZXVideoInputManager {
 public:
  HZXVideoInputManager(std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions);
  virtual ~HZXVideoInputManager() = default;
  HZXVideoInputManager(const HZXVideoInputManager&) = delete;
  HZXVideoInputManager& operator=(const HZXVideoInputManager&) = delete;

  // Fills the list and reports each input to the delegate; the base offers nothing.
  virtual void populateInputsList() {}
  virtual std::vector<HZXVideoIOReference> inputs() const;

  std::optional<HZXVideoIOReference> selectedInput() const;
  // Subclasses override it to start and stop capture.
  virtual void setSelectedInput(const std::optional<HZXVideoIOReference>& reference);
  bool isInputSelected() const { return selectedInput().has_value(); }

  // The first input equal to the reference; else the first with the same name (an absent name
  // matches nothing); else none.
  std::optional<HZXVideoIOReference> findInputOrSimilar(const HZXVideoIOReference& reference) const;
  virtual std::optional<HZXVideoIOReference> anyInput() const;

  // Calls `action` with the newest frame of the selected input when there is a new one (render
  // queue); the base never calls it.
  virtual void performActionWithLatestFrame(const HZXVideoFrameAction& /*action*/) {}

  virtual void setDimensions(QSizeF dimensions);
  QSizeF dimensions() const;

  std::shared_ptr<HZXVideoInputManagerDelegate> delegate() const;
  void setDelegate(std::weak_ptr<HZXVideoInputManagerDelegate> delegate);

 protected:
  void setInputs(std::vector<HZXVideoIOReference> inputs);
  void storeSelectedInput(const std::optional<HZXVideoIOReference>& reference);

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<HZXVideoInputManagerDelegate> delegate_;
  std::vector<HZXVideoIOReference> inputs_;
  std::optional<HZXVideoIOReference> selected_;
  QSizeF dimensions_;
};
