// The fullscreen key pressed for real: a rack-like window whose menu bar holds the "Fullscreen" menu,
// on an X server of its own, and the key pressed through the X server (XTest), as a user's keyboard
// would. On xcb Qt has no fullscreen key of its own, so the main display's item must carry one that
// the window system delivers.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "engine/render/display/HZXDisplayManager.h"
#include "engine/render/display/HZXFullscreenOutput.h"
#include "tests/engine/render/display/DisplayTestSupport.h"

namespace {

using vexel_test::waitFor;

class NoShell : public HZXDisplayManagerDelegate {
 public:
  void addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>&) override { ++added; }
  void removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>&) override {}
  int added = 0;
};

// Presses the keys in order and lets them go in reverse, through the X server.
void pressThroughTheServer(Display* display, const std::vector<KeySym>& keys) {
  for (KeySym key : keys) XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, *key), False, CurrentTime);
  }
  XFlush(display);
}

TEST(FullscreenKey, theMainDisplaysKeyGoesFullscreenThroughTheWindowSystem) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "the X server has no XTest";

  auto screens = std::make_shared<vexel_test::FakeScreens>();
  screens->plug(1, QStringLiteral("Studio Display"), {0, 0, 320, 240});
  QMainWindow window;
  window.resize(400, 300);
  window.winId();  // makes its QWindow
  NoShell shell;
  HZXDisplayManager manager(&shell, window.windowHandle(), screens);
  QMenu* patch = window.menuBar()->addMenu(QStringLiteral("Patch"));
  QMenu* fullscreen = manager.createFullscreenMenuItem();
  fullscreen->setParent(patch, fullscreen->windowFlags());
  patch->addMenu(fullscreen);
  const QKeySequence key = fullscreen->actions().value(0)->shortcut();
  ASSERT_FALSE(key.isEmpty()) << "the main display's item has no key";

  window.show();
  ASSERT_TRUE(waitFor([&] {
    window.activateWindow();
    return QApplication::activeWindow() == &window;
  })) << "the window never got the keyboard focus";

  // Ctrl+Meta+F where the platform has no key of its own; Meta is the Super key under X.
  ASSERT_EQ(key, HZXDisplayManager::fullscreenShortcut());
  const int keys = key[0].toCombined();
  ASSERT_EQ(keys & Qt::Key_unknown, Qt::Key_F & Qt::Key_unknown);
  std::vector<KeySym> presses;
  if (keys & Qt::ControlModifier) presses.push_back(XK_Control_L);
  if (keys & Qt::MetaModifier) presses.push_back(XK_Super_L);
  if (keys & Qt::AltModifier) presses.push_back(XK_Alt_L);
  if (keys & Qt::ShiftModifier) presses.push_back(XK_Shift_L);
  presses.push_back(XK_f);
  pressThroughTheServer(display, presses);
  EXPECT_TRUE(waitFor([&] { return manager.outputs().size() == 1u; })) << "the key did not go fullscreen";
  EXPECT_EQ(shell.added, 1);
  XCloseDisplay(display);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
