// Shared pieces of the display tests: waiting for a condition while the GUI thread runs its events,
// a rack that shows one colour, and the fake list of screens (several displays, hot-plug) that the
// single-screen test X server cannot give.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/render/display/HZXScreens.h"
#include "engine/render/renderer/HZXRendererRack.h"
#include "platform/kestrix/KXColor.h"

namespace vexel_test {

// Runs the GUI thread's events until `condition` holds or `seconds` passed; answers the condition.
inline bool waitFor(const std::function<bool()>& condition, int seconds = 30) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class ColorRack : public HZXRendererRack {
 public:
  void updateCore() override {}
  void updateForDraw(double) override {}
  std::shared_ptr<KXDrawable> finalOutput() const override { return image; }
  void rendererDimensionsChanged(double, double) override {}
  std::shared_ptr<KXDrawable> image = KXColor::colorWithRed(1.0, 0.5, 0.0);
};

class FakeScreens : public HZXScreens {
 public:
  std::vector<HZXScreenInfo> list;
  uint32_t main = 1;
  std::map<const QWindow*, uint32_t> windows;

  std::vector<HZXScreenInfo> screens() const override { return list; }
  uint32_t mainDisplayID() const override { return main; }
  uint32_t displayIDForWindow(const QWindow* window) const override {
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second;
  }
  void plug(uint32_t id, const QString& name, QRect geometry = {0, 0, 320, 240}) {
    list.push_back({id, name, geometry, nullptr});
    screensChanged();
  }
  void unplug(uint32_t id) {
    std::erase_if(list, [id](const HZXScreenInfo& s) { return s.displayID == id; });
    screensChanged();
  }
};

}  // namespace vexel_test
