// Fakes of the video-input tests: a source picker that records its items, an input manager whose
// inputs a test adds and removes, and a module that records what its state tells it.
#pragma once

#include "engine/render/video_in/HZXVideoInputManager.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "engine/render/video_in/HZXVideoInputStatePresenterView.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

// Stands in for the user interface, the machine and the stored settings, so that tests can drive
// video-input selection without real devices. A test fills FakeMachine with inputs by type and
// passes on its maker; the managers built from it start with those inputs and stay reachable, so
// the test can plug and unplug while they run. Changes reach the code under test through the
// manager's delegate, and user choices through the picker's handler. Results are read back from
// plain public fields: item titles, counters and the last values written.
class FakePicker : public HZXVideoInputStatePresenterView {
 public:
  void addItemWithTitle(const QString& title) override { items.append(title); }
  void removeItemAtIndex(int index) override { items.removeAt(index); }
  void selectItemAtIndex(int index) override { selected = index; }
  int indexOfSelectedItem() const override { return selected; }
  void setSelectionHandler(std::function<void()> h) override { handler = std::move(h); }
  // The user picks item `index` from the menu.
  void choose(int index) {
    // The selection changes before the handler runs, because a handler that asks for
    // indexOfSelectedItem() must see the new choice. Calls to selectItemAtIndex() do not run the
    // handler, so a selection made by the program is not mistaken for one made by the user.
    selected = index;
    if (handler) handler();
  }
  QString selectedTitle() const { return selected >= 0 && selected < items.size() ? items[selected] : QString(); }

  QStringList items;
  int selected = -1;
  std::function<void()> handler;
};

class FakeInputManager : public HZXVideoInputManager {
 public:
  FakeInputManager(std::weak_ptr<HZXVideoInputManagerDelegate> d, QSizeF size, std::vector<HZXVideoIOReference> start)
      : HZXVideoInputManager(std::move(d), size), initial(std::move(start)) {}
  void populateInputsList() override {
    // Going through plug() means the starting inputs are announced to the delegate one by one,
    // just like inputs that arrive later.
    for (const auto& input : initial) plug(input);
  }
  void plug(const HZXVideoIOReference& input) {
    auto list = inputs();
    list.push_back(input);
    setInputs(list);
    // The list is stored before the delegate hears of the change, so a delegate that reads
    // inputs() inside the callback finds the new input there. unplug() keeps the same order, and
    // its input is already gone when the removal is announced. The delegate is held weakly and may
    // have been destroyed, in which case only the list changes.
    if (auto owner = delegate()) owner->videoInputManagerInputAdded(*this, input);
  }
  void unplug(const HZXVideoIOReference& input) {
    auto list = inputs();
    std::erase(list, input);
    setInputs(list);
    if (auto owner = delegate()) owner->videoInputManagerInputRemoved(*this, input);
  }
  void setSelectedInput(const std::optional<HZXVideoIOReference>& reference) override {
    // Counts calls, not changes: choosing the same input twice or passing an empty reference adds
    // to it as well.
    ++selections;
    HZXVideoInputManager::setSelectedInput(reference);
  }
  void performActionWithLatestFrame(const HZXVideoFrameAction& action) override {
    // A test sets `fresh` to stand for one arrived frame. The action then runs once with a null
    // drawable, so no GL context is needed, and later calls do nothing until `fresh` is set again.
    if (fresh) action(nullptr);
    fresh = false;
  }
  std::vector<HZXVideoIOReference> initial;
  int selections = 0;
  bool fresh = false;
};

// The machine's inputs by type, and the managers made for them.
struct FakeMachine {
  std::map<int64_t, std::vector<HZXVideoIOReference>> inputs;
  std::map<int64_t, std::shared_ptr<FakeInputManager>> managers;
  HZXVideoInputManagerAggregate::ChildMaker maker() {
    // The maker captures this object by pointer, so the machine must outlive every use of it.
    // Asking for a type with no entry creates an empty input list, and making a second manager for
    // a type replaces the first in `managers`.
    return [this](int64_t type, std::weak_ptr<HZXVideoInputManagerDelegate> d, QSizeF size) {
      auto manager = std::make_shared<FakeInputManager>(std::move(d), size, inputs[type]);
      managers[type] = manager;
      return manager;
    };
  }
};

class FakeModule : public HZXVideoInputStateDelegate {
 public:
  std::shared_ptr<KXContext> kestrixContext() override { return nullptr; }
  bool saveVideoSourcesWithCurrentPatch() override { return keepsSources; }
  void clearPortImageForVideoInputState(HZXVideoInputState&) override { ++cleared; }
  void hasSelectedSourceUpdated(bool has, HZXVideoInputState&) override { ledStates.push_back(has); }

  bool keepsSources = false;
  int cleared = 0;
  std::vector<bool> ledStates;
};

// Stores like the module's params: an empty reference reads back as "nothing chosen".
class FakeParamStorage : public HZXVideoIOReferenceStorage {
 public:
  std::optional<HZXVideoIOReference> reference() const override { return ref.value_or(HZXVideoIOReference()); }
  void setReference(const std::optional<HZXVideoIOReference>& r) override {
    ref = r;
    ++writes;
  }
  // A reference without an identifier counts as not stored, which matches the empty reference that
  // reference() returns when nothing was written.
  bool isReferenceStored() const override { return ref && ref->identifier(); }
  std::optional<HZXVideoIOReference> ref;
  int writes = 0;
};

inline HZXVideoIOReference camera(const QString& id, const QString& name) {
  return HZXVideoIOReference(id, name, HZXVideoIOReference::kWebcam);
}
inline HZXVideoIOReference sharedSource(const QString& id, const QString& name) {
  return HZXVideoIOReference(id, name, HZXVideoIOReference::kSyphon);
}
