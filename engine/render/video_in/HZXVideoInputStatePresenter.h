// Keeps a source picker and its list in step: one item per reference, in the same order, titled
// with the reference's name. A source announced twice keeps one item; removing a source the list
// does not hold changes nothing. Owns its view reference and list; the state is its weak delegate.
// Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoIOReferenceList.h"
#include "engine/render/video_in/HZXVideoInputStatePresenterProtocol.h"
#include "engine/render/video_in/HZXVideoInputStatePresenterView.h"

#include <memory>

class HZXVideoInputStatePresenter : public HZXVideoInputStatePresenterProtocol {
 public:
  explicit HZXVideoInputStatePresenter(std::shared_ptr<HZXVideoInputStatePresenterView> view);

  // Appends an item titled with the name, or "(Unnamed Input)"; an equal entry already listed is
  // not added again.
  void add(const HZXVideoIOReference& reference) override;
  // Removes the first equal entry and its item.
  void remove(const HZXVideoIOReference& reference) override;
  // Selects the equal entry and its item; anything else leaves the picker as it is.
  void selectInput(const std::optional<HZXVideoIOReference>& reference) override;
  void setDelegate(std::weak_ptr<HZXVideoInputStatePresenterDelegate> delegate) override { delegate_ = std::move(delegate); }

  // The picker's action: the item the user chose becomes the selected entry and the delegate hears of it.
  void handleSelectionFromView();

  size_t count() const { return list_.count(); }
  size_t selectedIndex() const { return list_.selectedIndex(); }
  const HZXVideoIOReferenceList& list() const { return list_; }
  const std::shared_ptr<HZXVideoInputStatePresenterView>& view() const { return view_; }

 private:
  std::weak_ptr<HZXVideoInputStatePresenterDelegate> delegate_;
  std::shared_ptr<HZXVideoInputStatePresenterView> view_;
  HZXVideoIOReferenceList list_;
};
