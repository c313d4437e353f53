// The OpenGL preview and fullscreen views on real GL (xcb under Xvfb): a renderer's synth image in a
// preview window, the output image fullscreen on the screen in fit and stretch, pixel-checked and
// written as screenshots under build/screenshots compared with the references here
// (VEXEL_UPDATE_SCREENSHOTS=1 rewrites them); and the views' own rules: no draw before the
// framebuffer is complete, settings applied once, images dropped on reshape, mouse forwarding.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/hzx_feature_flags.h"
#include "engine/render/display/HZXDisplayManager.h"
#include "engine/render/display/HZXFullscreenOutput.h"
#include "engine/render/display/HZXFullscreenOutputView.h"
#include "engine/render/display/HZXMainPreviewView.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXOpenGLTextureAdapter.h"

#include <QOpenGLFunctions_3_3_Core>
#include "tests/engine/render/display/DisplayTestSupport.h"

#ifndef VEXEL_SCREENSHOT_DIR
#error "VEXEL_SCREENSHOT_DIR must name the folder for screenshots"
#endif
#ifndef VEXEL_REFERENCE_DIR
#error "VEXEL_REFERENCE_DIR must name the folder of reference screenshots"
#endif

namespace {

using vexel_test::waitFor;

// A preview whose framebuffer check, settings, draws and posted events are counted.
class ProbedPreview : public HZXMainPreviewView {
 public:
  ProbedPreview() = default;
  std::atomic<int> incompleteFrames{0};  // framebuffer checks to answer "incomplete"
  std::atomic<int> statusChecks{0}, settings{0}, redraws{0};
  std::vector<std::tuple<int, double, double>> posted;
  std::atomic<bool> holdDrawAhead{false};  // the first draw made ahead waits until this is false again
  std::atomic<int> drawsAhead{0};

  void forward(QMouseEvent* event) { forwardEvent(event); }

 protected:
  bool framebufferStatusComplete() override {
    ++statusChecks;
    if (incompleteFrames > 0) {
      --incompleteFrames;
      return false;
    }
    return HZXMainPreviewView::framebufferStatusComplete();
  }
  void setupOpenGLSettings() override {
    ++settings;
    HZXMainPreviewView::setupOpenGLSettings();
  }
  void redraw(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override {
    ++redraws;
    HZXMainPreviewView::redraw(synth, scaled);
  }
  bool drawPicture(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override {
    if (drawingAhead()) {
      ++drawsAhead;
      while (holdDrawAhead) std::this_thread::yield();
    }
    return HZXMainPreviewView::drawPicture(synth, scaled);
  }
  void postEvent(int type, double x, double y) override {
    posted.emplace_back(type, x, y);
    HZXMainPreviewView::postEvent(type, x, y);
  }
};

// Connects and disconnects outputs like the shell does.
class ShellStandIn : public HZXDisplayManagerDelegate {
 public:
  explicit ShellStandIn(std::shared_ptr<HZXRenderer> renderer) : renderer_(std::move(renderer)) {}
  void addFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override {
    renderer_->connectDestination(output);
  }
  void removeFullscreenDestination(const std::shared_ptr<HZXFullscreenOutput>& output) override {
    renderer_->disconnectDestination(output);
  }

 private:
  std::shared_ptr<HZXRenderer> renderer_;
};

// What the view presented last, read from its own framebuffer (other tests' windows may lie over
// it on the shared X server): asks for a capture, runs frames until one came.
QImage grabNext(HZXTVView* view, const std::function<void()>& frame) {
  view->requestFrameCapture();
  std::optional<QImage> shot;
  waitFor([&] {
    frame();
    shot = view->takeCapturedFrame();
    return shot.has_value();
  });
  return shot ? shot->convertToFormat(QImage::Format_RGB32) : QImage();
}

bool isBlack(QRgb p) { return qRed(p) < 10 && qGreen(p) < 10 && qBlue(p) < 10; }
bool is(QRgb p, int r, int g, int b) { return std::abs(qRed(p) - r) < 12 && std::abs(qGreen(p) - g) < 12 && std::abs(qBlue(p) - b) < 12; }

// The rack's picture, 640 x 480 (the renderer's size) in four quadrants, row 0 at the bottom:
// red bottom left, green bottom right, blue top left, white top right.
class QuadrantRack : public HZXRendererRack {
 public:
  void updateCore() override {}
  void updateForDraw(double) override {}
  std::shared_ptr<KXDrawable> finalOutput() const override { return image; }
  void rendererDimensionsChanged(double, double) override {}
  std::shared_ptr<KXDrawable> image;
  unsigned texture = 0;
};

// Where a picture shows the quadrants right side up (points given in the picture, y down).
bool showsQuadrants(const QImage& shot, QRect area) {
  const int l = area.left() + area.width() / 4, r = area.left() + area.width() * 3 / 4;
  const int t = area.top() + area.height() / 4, b = area.top() + area.height() * 3 / 4;
  return is(shot.pixel(l, b), 255, 0, 0) && is(shot.pixel(r, b), 0, 255, 0) && is(shot.pixel(l, t), 0, 0, 255) &&
         is(shot.pixel(r, t), 255, 255, 255);
}

// Writes the screenshot and compares it with its reference (a pixel differs beyond 40 in a channel;
// at most 1% may differ).
void checkScreenshot(const QImage& shot, const QString& name) {
  QDir().mkpath(VEXEL_SCREENSHOT_DIR);
  ASSERT_TRUE(shot.save(QStringLiteral(VEXEL_SCREENSHOT_DIR "/") + name + ".png"));
  const QString reference = QStringLiteral(VEXEL_REFERENCE_DIR "/") + name + ".png";
  if (qEnvironmentVariableIntValue("VEXEL_UPDATE_SCREENSHOTS") == 1) {
    ASSERT_TRUE(shot.save(reference));
    return;
  }
  QImage expected(reference);
  ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString();
  expected = expected.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(expected.size(), shot.size());
  qint64 different = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40 || std::abs(qBlue(a) - qBlue(b)) > 40) {
        ++different;
      }
    }
  }
  EXPECT_LE(double(different) / double(shot.width() * shot.height()), 0.01) << name.toStdString();
}

class GLViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    queue = QRVNDispatch::dispatchWithSerialQueue("Render");
    renderer = HZXRenderer::create(queue);
    ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
    renderer->setRack(rack);
    queue->dispatchSyncToQueue([&] {
      auto context = renderer->kestrixContext();
      ASSERT_TRUE(context->makeCurrentContext());
      std::vector<uint32_t> pixels(640 * 480);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          pixels[size_t(y) * 640 + x] = y < 240 ? (x < 320 ? 0xFF0000FFu : 0xFF00FF00u) : (x < 320 ? 0xFFFF0000u : 0xFFFFFFFFu);
      context->executeOpenGLNoContextSwitch([&] {
        QOpenGLFunctions_3_3_Core& gl = context->functions();
        gl.glGenTextures(1, &rack->texture);
        gl.glBindTexture(GL_TEXTURE_RECTANGLE, rack->texture);
        gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
      });
      rack->image = KXOpenGLTextureAdapter::adapterWithContext(context)->convertTexture(rack->texture, {640, 480});
    });
  }
  void TearDown() override {
    if (!renderer) return;
    renderer->disconnectAllDestinations();
    releaseRenderer();
  }
  // Lets the renderer go (the rack's texture first) with whatever is still connected to it.
  void releaseRenderer() {
    queue->dispatchSyncToQueue([&] {
      rack->image.reset();
      if (renderer->kestrixContext()->makeCurrentContext()) {
        renderer->kestrixContext()->functions().glDeleteTextures(1, &rack->texture);
      }
    });
    renderer.reset();
  }
  // The context current on the thread of `queue`.
  static QOpenGLContext* currentContextOn(QRVNDispatch& queue) {
    QOpenGLContext* current = nullptr;
    queue.dispatchSyncToQueue([&] { current = QOpenGLContext::currentContext(); });
    return current;
  }
  void frame() {
    queue->dispatchSyncToQueue([&] { renderer->runOneFrameAt(0.0, 1.0 / 60.0); });
  }
  QImage grab(HZXTVView* view) {
    return grabNext(view, [this] { frame(); });
  }
  // Frames until the view presents what `shown` accepts.
  bool framesUntil(HZXTVView* view, const std::function<bool(const QImage&)>& shown) {
    return waitFor([&] {
      const QImage shot = grab(view);
      return !shot.isNull() && shown(shot);
    });
  }

  // A preview of 160 x 120 shown, then connected once its window is exposed (a view whose window is there
  // before it connects); null when the window never shows.
  std::shared_ptr<ProbedPreview> shownThenConnectedPreview() {
    auto preview = HZXOpenGLView::create<ProbedPreview>();
    preview->resize(160, 120);
    preview->show();
    if (!waitFor([&] { return preview->isExposed(); })) return nullptr;
    renderer->connectDestination(preview);
    return preview;
  }

  std::shared_ptr<QRVNDispatch> queue;
  std::shared_ptr<HZXRenderer> renderer;
  std::shared_ptr<QuadrantRack> rack = std::make_shared<QuadrantRack>();
};

TEST_F(GLViewsTest, thePreviewShowsTheSynthImageOverTheWholeView) {
  auto preview = shownThenConnectedPreview();
  ASSERT_TRUE(preview) << "the preview's window never showed";
  ASSERT_TRUE(preview->rendererConnected());
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) { return showsQuadrants(shot, {0, 0, 160, 120}); }))
      << "the synth image stretched over the preview, right side up";
  checkScreenshot(grab(preview.get()), QStringLiteral("preview"));
  EXPECT_EQ(preview->settings.load(), 1) << "settings applied once";
}

// At the program's end the renderer goes with the preview still connected: the thread the views draw on
// ends then, and it must not end with the preview's context current (Qt would lose its record of it).
TEST_F(GLViewsTest, theDrawingThreadKeepsNoContextCurrentOnceTheRendererHasGone) {
  auto preview = shownThenConnectedPreview();
  ASSERT_TRUE(preview) << "the preview's window never showed";
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) { return showsQuadrants(shot, {0, 0, 160, 120}); }));
  const std::shared_ptr<QRVNDispatch> drawing = renderer->destinations()->queue();
  ASSERT_EQ(currentContextOn(*drawing), preview->openGLContext()) << "current between frames, as it draws";
  releaseRenderer();
  EXPECT_EQ(currentContextOn(*drawing), nullptr);
}

TEST_F(GLViewsTest, withThePreviewControlsTheOutputAreaIsHighlightedAndTheButtonShowsTheOutputImage) {
  feature_set_preview_ui(1);
  renderer->setOutputDims(QSizeF(320, 480));  // half as wide: dimmed on the left and on the right
  auto preview = shownThenConnectedPreview();
  ASSERT_TRUE(preview) << "the preview's window never showed";
  // The output's area: 80 x 120 in the middle; outside it 70% black over the synth image.
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) {
    return is(shot.pixel(20, 70), 77, 0, 0) && is(shot.pixel(60, 90), 255, 0, 0) && is(shot.pixel(20, 20), 0, 0, 77) &&
           is(shot.pixel(140, 20), 77, 77, 77) && is(shot.pixel(100, 20), 255, 255, 255);
  })) << "synth image with the output's area highlighted";
  const QRgb button = grab(preview.get()).pixel(20, 100);
  EXPECT_TRUE(qRed(button) == qGreen(button) && qGreen(button) == qBlue(button) && qRed(button) > 100)
      << "the grey preview-mode button at the bottom left";
  checkScreenshot(grab(preview.get()), QStringLiteral("preview-controls"));

  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, QPointF(20, 100), QPointF(20, 100), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    preview->forward(&click);
  }
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) {
    return isBlack(shot.pixel(20, 40)) && isBlack(shot.pixel(140, 40)) && !isBlack(shot.pixel(80, 40));
  })) << "the output image alone, fitted";
  renderer->disconnectAllDestinations();
  preview.reset();
  feature_set_preview_ui(0);
}

TEST_F(GLViewsTest, noDrawBeforeTheFramebufferIsCompleteAndImagesGoOnReshape) {
  auto preview = HZXOpenGLView::create<ProbedPreview>();
  preview->incompleteFrames = 3;
  preview->resize(64, 48);
  preview->show();
  ASSERT_TRUE(waitFor([&] { return preview->isExposed(); }));
  renderer->connectDestination(preview);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(preview->redraws.load(), 0);
  EXPECT_EQ(preview->settings.load(), 0);
  EXPECT_FALSE(preview->hasInner()) << "the tree is made at the first draw";
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(preview->redraws.load(), 3);
  EXPECT_EQ(preview->settings.load(), 1);
  EXPECT_EQ(preview->statusChecks.load(), 4) << "once complete, the framebuffer is not asked again";
  EXPECT_TRUE(preview->hasInner());

  queue->dispatchSyncToQueue([&] {
    renderer->destinations()->queue()->dispatchSyncToQueue([&] {
      EXPECT_TRUE(preview->synthImage());
      preview->rendererReshaped();
      EXPECT_FALSE(preview->synthImage());
      EXPECT_FALSE(preview->scaledImage());
    });
  });
  renderer->disconnectAllDestinations();
  EXPECT_FALSE(preview->rendererConnected());
  const int drawn = preview->redraws;
  frame();
  EXPECT_EQ(preview->redraws.load(), drawn) << "an unconnected view ignores frames";
}

// The rack window's preview connects while the splash is up, before its window exists. Its first draw
// (the view tree's programs built and run for the first time, when llvmpipe generates their code) is made
// ahead on a thread of its own, which the frames never wait for; once the window shows, its frames draw
// with what that made.
TEST_F(GLViewsTest, aPreviewConnectedBeforeItsWindowExistsDrawsFirstAheadWhileFramesGoOnAndNotInAShownFrame) {
  auto preview = HZXOpenGLView::create<ProbedPreview>();
  preview->resize(160, 120);
  preview->holdDrawAhead = true;
  renderer->connectDestination(preview);
  ASSERT_TRUE(waitFor([&] {
    frame();
    return preview->drawsAhead.load() == 1;
  })) << "the first frame's images start the draw ahead";
  const uint64_t before = renderer->kestrixContext()->frameNumber();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GE(renderer->kestrixContext()->frameNumber(), before + 10) << "the frames went on while it was held";
  preview->show();
  ASSERT_TRUE(waitFor([&] { return preview->isExposed(); }));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(preview->redraws.load(), 0) << "the context stays with the draw ahead until it is done";
  EXPECT_FALSE(preview->firstDrawPrepared());

  preview->holdDrawAhead = false;
  ASSERT_TRUE(waitFor([&] { return preview->firstDrawPrepared(); }));
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) { return showsQuadrants(shot, {0, 0, 160, 120}); }))
      << "the shown frames draw the synth image over the whole view";
  EXPECT_EQ(preview->firstDrawsInFrames(), 0) << "a shown frame drew the view's first picture in its context";
  EXPECT_EQ(preview->drawsAhead.load(), 1);
  EXPECT_EQ(preview->settings.load(), 1) << "settings applied once, by the draw ahead";
}

// A view shown before it connects (a fullscreen output) has no time ahead: its first picture is drawn in
// the first frame, as before.
TEST_F(GLViewsTest, aViewShownBeforeItConnectsDrawsItsFirstPictureInAFrame) {
  auto preview = shownThenConnectedPreview();
  ASSERT_TRUE(preview) << "the preview's window never showed";
  ASSERT_TRUE(framesUntil(preview.get(), [](const QImage& shot) { return showsQuadrants(shot, {0, 0, 160, 120}); }));
  EXPECT_FALSE(preview->firstDrawPrepared());
  EXPECT_EQ(preview->drawsAhead.load(), 0);
  EXPECT_EQ(preview->firstDrawsInFrames(), 1);
}

TEST_F(GLViewsTest, leftButtonEventsAreForwardedFlippedAndOtherButtonsAreNot) {
  auto preview = HZXOpenGLView::create<ProbedPreview>();
  preview->resize(200, 100);
  const QPointF at(30, 20), global(30, 20);
  const struct {
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    int expected;  // -1: not forwarded
  } cases[] = {
      {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 1},
      {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 2},
      {QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 0},
      {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 0},
      {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, -1},
      {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, -1},
      {QEvent::MouseMove, Qt::NoButton, Qt::RightButton, -1},
      {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, -1},
  };
  for (const auto& c : cases) {
    preview->posted.clear();
    QMouseEvent event(c.type, at, global, c.button, c.buttons, Qt::NoModifier);
    preview->forward(&event);
    if (c.expected < 0) {
      EXPECT_TRUE(preview->posted.empty()) << int(c.type) << "/" << int(c.button);
    } else {
      ASSERT_EQ(preview->posted.size(), 1u);
      EXPECT_EQ(preview->posted[0], std::make_tuple(c.expected, 30.0, 80.0)) << "y from the bottom";
    }
  }
}

TEST_F(GLViewsTest, aZeroWidthViewHasScaleOne) {
  auto preview = HZXOpenGLView::create<ProbedPreview>();
  preview->resize(0, 10);
  EXPECT_EQ(preview->calculatedBackingScaleFactor(), 1.0);
}

TEST_F(GLViewsTest, theCursorIsHiddenWhileThePointerIsInsideAFullscreenView) {
  auto view = HZXOpenGLView::create<HZXFullscreenOutputView>();
  view->resize(64, 48);
  view->show();
  ASSERT_TRUE(waitFor([&] { return view->isExposed(); }));
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QCoreApplication::sendEvent(view.get(), &enter);
  EXPECT_TRUE(view->mouseInBounds());
  EXPECT_EQ(view->cursor().shape(), Qt::BlankCursor);
  QCoreApplication::sendEvent(view.get(), &leave);
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  QCoreApplication::sendEvent(view.get(), &enter);
  view->hide();
  EXPECT_FALSE(view->mouseInBounds()) << "hidden with the pointer inside: the cursor shows again";
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(GLViewsTest, aFullscreenOutputOnTheScreenShowsTheOutputImageFittedAndStretched) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  auto window = std::make_unique<QWindow>();
  window->resize(100, 100);
  window->show();
  ShellStandIn shell(renderer);
  HZXDisplayManager manager(&shell, window.get(), std::make_shared<HZXQtScreens>());
  std::unique_ptr<QMenu> displays(manager.createFullscreenMenuItem());
  std::unique_ptr<QMenu> options(manager.createFullscreenScalingMenuItem());
  ASSERT_FALSE(displays->actions().isEmpty());
  displays->actions().first()->trigger();
  ASSERT_EQ(manager.outputs().size(), 1u);
  auto output = manager.outputs().front();
  HZXFullscreenOutputView* view = output->outputView();
  ASSERT_TRUE(waitFor([&] { return view->isExposed(); }));
  EXPECT_EQ(view->geometry(), view->screen()->geometry());
  EXPECT_FALSE(output->shouldConfirmQuit()) << "on the rack window's own screen";

  // The 640 x 480 output image fitted into 1920 x 1080: 240-point bars left and right.
  ASSERT_TRUE(framesUntil(view, [](const QImage& shot) {
    return isBlack(shot.pixel(100, 540)) && isBlack(shot.pixel(1820, 540)) && showsQuadrants(shot, {240, 0, 1440, 1080}) &&
           is(shot.pixel(250, 1070), 255, 0, 0) && is(shot.pixel(1670, 10), 255, 255, 255);
  })) << "fit proportionally";
  checkScreenshot(grab(view).scaled(480, 270), QStringLiteral("fullscreen-fit"));

  options->actions().at(1)->trigger();  // "Stretch to Screen"
  ASSERT_TRUE(framesUntil(view, [](const QImage& shot) {
    return showsQuadrants(shot, {0, 0, 1920, 1080}) && is(shot.pixel(2, 1077), 255, 0, 0) && is(shot.pixel(1917, 2), 255, 255, 255);
  })) << "stretch to screen";
  checkScreenshot(grab(view).scaled(480, 270), QStringLiteral("fullscreen-stretch"));

  // Escape on the rack window's screen leaves fullscreen; the renderer lets the output go.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &escape);
  EXPECT_FALSE(output->isActiveOrActivating());
  ASSERT_TRUE(waitFor([&] { frame(); return manager.outputs().empty(); }));
  EXPECT_FALSE(output->outputView()->hasInner()) << "the view tree went with the disconnection";
  EXPECT_EQ(renderer->destinations()->count(), 1u) << "only the renderer's own capture is left";
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
