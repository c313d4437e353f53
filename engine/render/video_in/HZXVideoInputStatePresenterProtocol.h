// What a video-input state asks of its picker's presenter, and what the presenter tells the state
// (the user chose an entry). Main thread.
#pragma once

#include "engine/render/video_in/HZXVideoIOReference.h"

#include <memory>
#include <optional>

class HZXVideoInputStatePresenterDelegate {
 public:
  virtual ~HZXVideoInputStatePresenterDelegate() = default;
  virtual void inputWasChosen(const std::optional<HZXVideoIOReference>& reference) = 0;
};

class HZXVideoInputStatePresenterProtocol {
 public:
  virtual ~HZXVideoInputStatePresenterProtocol() = default;
  virtual void add(const HZXVideoIOReference& reference) = 0;
  virtual void remove(const HZXVideoIOReference& reference) = 0;
  virtual void selectInput(const std::optional<HZXVideoIOReference>& reference) = 0;
  virtual void setDelegate(std::weak_ptr<HZXVideoInputStatePresenterDelegate> delegate) = 0;
};
