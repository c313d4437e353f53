// What a source picker offers its presenter: items by index, the selected one, and a handler the
// picker calls when the user chooses an item (never when the presenter selects one). The picker
// views of the rack implement it. Main thread.
#pragma once

#include <QString>

#include <functional>

class HZXVideoInputStatePresenterView {
 public:
  virtual ~HZXVideoInputStatePresenterView() = default;
  virtual void addItemWithTitle(const QString& title) = 0;
  virtual void removeItemAtIndex(int index) = 0;
  virtual void selectItemAtIndex(int index) = 0;
  virtual int indexOfSelectedItem() const = 0;
  // The picker's target and action.
  virtual void setSelectionHandler(std::function<void()> handler) = 0;
};
