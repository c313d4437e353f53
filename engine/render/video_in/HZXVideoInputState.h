// One video source of a module: knows every input the machine offers (through its aggregate
// manager), shows them in the module's source picker (through its presenter), remembers the choice
// in the module's params and in this machine's settings, restores it at creation and whenever
// inputs come and go, and hands the module the newest frame of the chosen input each frame.
//
// Ownership: the module owns its states; a state owns its presenter, both storages and its
// aggregate. Back links (to the module, from the presenter and the aggregate) are weak.
// Threads: creation, selection, the picker and the module's notifications on the main thread;
// input reports from other threads are moved there without the reporter waiting on it.
// performActionWithLatestFrame and setDimensions on the render queue.
#pragma once

#include "engine/render/video_in/HZXVideoIOReferenceStorage.h"
#include "engine/render/video_in/HZXVideoInputManagerAggregate.h"
#include "engine/render/video_in/HZXVideoInputStateDelegate.h"
#include "engine/render/video_in/HZXVideoInputStatePresenterProtocol.h"

#include <functional>
#include <memory>
#include <optional>

class HZXVideoInputState : public HZXVideoInputManagerDelegate,
                           public HZXVideoInputStatePresenterDelegate,
                           public std::enable_shared_from_this<HZXVideoInputState> {
 public:
  // Makes the state and restores the selection. `maker`: the system's input managers unless given.
  static std::shared_ptr<HZXVideoInputState> create(std::weak_ptr<HZXVideoInputStateDelegate> delegate,
                                                    QSizeF dimensions,
                                                    std::shared_ptr<HZXVideoInputStatePresenterProtocol> presenter,
                                                    std::shared_ptr<HZXVideoIOReferenceStorage> patchStorage,
                                                    std::shared_ptr<HZXVideoIOReferenceStorage> defaultStorage,
                                                    HZXVideoInputManagerAggregate::ChildMaker maker = nullptr);

  // Render queue: the newest frame of the chosen input, when there is a new one.
  void performActionWithLatestFrame(const HZXVideoFrameAction& action);
  void setDimensions(QSizeF dimensions);
  bool hasSelectedSource() const { return inputManager_->isInputSelected(); }

  // The user's choice from the picker.
  void inputWasChosen(const std::optional<HZXVideoIOReference>& reference) override;

  // HZXVideoInputManagerDelegate.
  std::shared_ptr<KXContext> kestrixContext() override;
  void videoInputManagerInputAdded(HZXVideoInputManager& manager, const HZXVideoIOReference& input) override;
  void videoInputManagerInputRemoved(HZXVideoInputManager& manager, const HZXVideoIOReference& input) override;

  // Steps of the selection (main thread).
  // The source this module wants: none for a module that never chose one (or chose "None");
  // the patch's choice when the patch keeps its sources, else this machine's.
  std::optional<HZXVideoIOReference> desiredSelection();
  void saveDefaultVideoSourceIfNeeded();
  std::optional<HZXVideoIOReference> chooseVideoSourceToBeDefault() const;
  void saveReference(const std::optional<HZXVideoIOReference>& reference);
  void setSourceWithReference(const std::optional<HZXVideoIOReference>& reference);
  void setSourceToNone();
  void useNoInput();
  void useInputWithReference(const std::optional<HZXVideoIOReference>& reference);

  // The input in use, the none reference, or absent right after creation with nothing wanted.
  const std::optional<HZXVideoIOReference>& selected() const { return selected_; }
  const HZXVideoIOReference& noneReference() const { return noneReference_; }
  const std::shared_ptr<HZXVideoInputManagerAggregate>& inputManager() const { return inputManager_; }
  const std::shared_ptr<HZXVideoInputStatePresenterProtocol>& presenter() const { return presenter_; }
  const std::shared_ptr<HZXVideoIOReferenceStorage>& patchStorage() const { return patchStorage_; }
  const std::shared_ptr<HZXVideoIOReferenceStorage>& defaultStorage() const { return defaultStorage_; }

 private:
  HZXVideoInputState() = default;
  void restoreSelection();
  void notifyDelegateOfInputChange(const std::optional<HZXVideoIOReference>& reference);
  // Runs the work now on the main thread, else queues it there (never waits for it).
  void onMainThread(std::function<void(HZXVideoInputState&)> work);

  std::weak_ptr<HZXVideoInputStateDelegate> delegate_;
  std::shared_ptr<HZXVideoInputStatePresenterProtocol> presenter_;
  std::shared_ptr<HZXVideoIOReferenceStorage> patchStorage_;
  std::shared_ptr<HZXVideoIOReferenceStorage> defaultStorage_;
  std::shared_ptr<HZXVideoInputManagerAggregate> inputManager_;
  std::optional<HZXVideoIOReference> selected_;
  HZXVideoIOReference noneReference_ = HZXVideoIOReference::noneReference();
};
