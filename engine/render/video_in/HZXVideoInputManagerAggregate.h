// All inputs of one video-input state: one child manager per source type (1 cameras, 2 frames of
// other programs), filled once at creation. Selection and size go to every child (each keeps only
// references of its own type); frames come from the child of the selected type. Passes its
// children's reports on to its own delegate unchanged, on the reporting thread.
#pragma once

#include "engine/render/video_in/HZXVideoInputManager.h"

#include <cstdint>
#include <map>

class HZXVideoInputManagerAggregate : public HZXVideoInputManager,
                                      public HZXVideoInputManagerDelegate,
                                      public std::enable_shared_from_this<HZXVideoInputManagerAggregate> {
 public:
  // Makes the child of a type, or none for a type this build has no manager for.
  using ChildMaker = std::function<std::shared_ptr<HZXVideoInputManager>(
      int64_t type, std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions)>;

  // `maker`: the system's managers unless given (tests give fakes).
  static std::shared_ptr<HZXVideoInputManagerAggregate> create(std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                               QSizeF dimensions, ChildMaker maker = nullptr);
  // The system's managers: the camera manager for type 1 (without other programs' PipeWire streams,
  // which Qt lists as cameras too), other programs' PipeWire sources for type 2: each source once.
  static std::shared_ptr<HZXVideoInputManager> makeSystemChild(int64_t type,
                                                               std::weak_ptr<HZXVideoInputManagerDelegate> delegate,
                                                               QSizeF dimensions);

  // Type 0 and a type that already has a child are ignored; the new child lists its inputs at once.
  void addChildOfType(int64_t type);
  std::shared_ptr<HZXVideoInputManager> childOfType(int64_t type) const;

  void populateInputsList() override;
  // The children's inputs, cameras first.
  std::vector<HZXVideoIOReference> inputs() const override;
  void setSelectedInput(const std::optional<HZXVideoIOReference>& reference) override;
  void setDimensions(QSizeF dimensions) override;
  // A camera before a frame-sharing source.
  std::optional<HZXVideoIOReference> anyInput() const override;
  std::optional<HZXVideoIOReference> anyInputOfType(int64_t type) const;
  // Forwards to the child of the selected input's type; with nothing selected the action is not called.
  void performActionWithLatestFrame(const HZXVideoFrameAction& action) override;
  void performActionOnChildOfType(const std::function<void(HZXVideoInputManager&)>& action, int64_t type);
  void performActionOnAllChildren(const std::function<void(HZXVideoInputManager&)>& action);

  // HZXVideoInputManagerDelegate, for the children.
  std::shared_ptr<KXContext> kestrixContext() override;
  void videoInputManagerInputAdded(HZXVideoInputManager& manager, const HZXVideoIOReference& input) override;
  void videoInputManagerInputRemoved(HZXVideoInputManager& manager, const HZXVideoIOReference& input) override;

 private:
  HZXVideoInputManagerAggregate(std::weak_ptr<HZXVideoInputManagerDelegate> delegate, QSizeF dimensions,
                                ChildMaker maker);

  ChildMaker maker_;
  std::map<int64_t, std::shared_ptr<HZXVideoInputManager>> children_;  // filled during creation only
};
