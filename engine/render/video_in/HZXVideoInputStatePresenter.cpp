/*
 * Links a list of references to a picker view by position: index n in one is index n in the other,
 * so every addition and removal is applied to both. Selection travels two ways: selectInput pushes
 * a choice to the view, and handleSelectionFromView reads the view's index and passes the matching
 * reference to the delegate.
 */
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"

HZXVideoInputStatePresenter::HZXVideoInputStatePresenter(std::shared_ptr<HZXVideoInputStatePresenterView> view)
    : view_(std::move(view)) {
  if (view_) view_->setSelectionHandler([this] { handleSelectionFromView(); });
}

void HZXVideoInputStatePresenter::add(const HZXVideoIOReference& reference) {
  if (list_.indexOfReference(reference) != HZXVideoIOReferenceList::kNotFound) return;
  list_.add(reference);
  if (view_) view_->addItemWithTitle(reference.name().value_or(QStringLiteral("(Unnamed Input)")));
}

void HZXVideoInputStatePresenter::remove(const HZXVideoIOReference& reference) {
  // Looked up before the list changes, since the view needs the position the entry had.
  const size_t index = list_.indexOfReference(reference);
  if (index == HZXVideoIOReferenceList::kNotFound) return;
  list_.remove(reference);
  if (view_) view_->removeItemAtIndex(int(index));
}

void HZXVideoInputStatePresenter::selectInput(const std::optional<HZXVideoIOReference>& reference) {
  // Absent does not mean None here: None is an entry of its own, selected by its reference.
  if (!reference) return;
  const size_t index = list_.indexOfReference(*reference);
  if (index == HZXVideoIOReferenceList::kNotFound) return;
  list_.setSelectedIndex(index);
  if (view_) view_->selectItemAtIndex(int(index));
}

void HZXVideoInputStatePresenter::handleSelectionFromView() {
  if (!view_) return;
  const int index = view_->indexOfSelectedItem();
  // With three entries, 0 to 2 pass, while -1 and 3 are ignored and the delegate hears nothing.
  if (index < 0 || size_t(index) >= list_.count()) return;
  // Set before the delegate call, which sends the list's selected reference.
  list_.setSelectedIndex(size_t(index));
  if (auto delegate = delegate_.lock()) delegate->inputWasChosen(list_.selectedReference());
}
