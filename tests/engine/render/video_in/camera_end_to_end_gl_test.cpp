// The camera input for real: a private PipeWire session with WirePlumber, and our PipeWire video
// source publishing the test pattern, which Qt Multimedia lists as a camera. The camera manager
// lists it as it comes and goes, leaves out sources under our own application's name, and a chosen
// source delivers frames whose pixels match the pattern in every format the source offers.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"
#include "engine/render/video_in/HZXVideoInputState.h"
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWVideoSource.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the camera path from a published source to pixels read back from the GPU. main() sets this
// pointer to a session on its own stack before the tests start, and the fixture skips each test
// when that session is not ready. A test publishes a source, waits until the manager lists it,
// selects it and then polls for frames; destroying the source plays the part of pulling the plug.
// Since listing, stopping and delivery happen asynchronously, the tests wait on conditions with a
// time limit instead of expecting an immediate result.
PipeWireTestSession* session = nullptr;

// Keeps the inputs in the order they were announced, so a test can check the latest removal or
// look through everything that was ever added.
class RecordingDelegate : public HZXVideoInputManagerDelegate {
 public:
  std::shared_ptr<KXContext> kestrixContext() override { return context; }
  void videoInputManagerInputAdded(HZXVideoInputManager&, const HZXVideoIOReference& input) override {
    added.push_back(input);
  }
  void videoInputManagerInputRemoved(HZXVideoInputManager&, const HZXVideoIOReference& input) override {
    removed.push_back(input);
  }
  std::shared_ptr<KXContext> context;
  std::vector<HZXVideoIOReference> added;
  std::vector<HZXVideoIOReference> removed;
};

bool listsName(const HZXVideoInputManager& manager, const QString& name) {
  for (const auto& input : manager.inputs()) {
    if (input.name() == name) return true;
  }
  return false;
}

// The returned pointer owns the published source: resetting it or leaving its scope takes the
// camera away. A failed creation is recorded as a test failure with its error text, yet null is
// still returned, so the calling test goes on to its own wait and fails there.
std::unique_ptr<PWVideoSource> publish(const std::string& name, PWPixelFormat format, int width, int height,
                                       size_t extraRowBytes = 0) {
  PWVideoSource::Options options;
  options.description = name;
  options.applicationName = "camera tests";
  options.format = format;
  options.width = width;
  options.height = height;
  options.framesPerSecond = 30;
  options.extraRowBytes = extraRowBytes;
  std::string error;
  auto source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
  EXPECT_TRUE(source) << error;
  return source;
}

class CameraEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest still calls TearDown() after a skip here. The manager is then null, and resetting
    // a null pointer does nothing.
    if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
    delegate->context = KXContext::contextWithDimensions({64, 48});
    ASSERT_TRUE(delegate->context);
    HZXVideoInLog::setSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    // The context must exist before this point, since the manager gets it from the delegate. The
    // log sink is in place too, so messages from listing the first cameras are printed.
    manager = HZXVideoInputManagerWebcam::create(delegate, QSizeF(64, 48));
    manager->populateInputsList();
  }
  void TearDown() override {
    // The manager goes first, while the sink is still set, so that messages from its shutdown are
    // printed. The sink is shared by the whole process and is cleared so that it does not carry
    // over to the next test.
    manager.reset();
    HZXVideoInLog::setSink({});
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<HZXVideoInputManagerWebcam> manager;
};

TEST_F(CameraEndToEnd, theTestSourceIsListedAsItComesAndGoes) {
  const QString name = "Test Pattern Plug";
  auto source = publish(name.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, name); }, 30000))
      << "the source never appeared as a camera";
  // This reference has a name but no identifier, so the lookup has to succeed through the
  // similar-name match. The result carries what the manager knows about the camera and is used
  // again below, after the source has been published a second time.
  auto listed = manager->findInputOrSimilar(HZXVideoIOReference({}, name, 1));
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->isWebcam());

  source.reset();
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !listsName(*manager, name); }, 30000))
      << "the source stopped but stayed listed";
  ASSERT_FALSE(delegate->removed.empty());
  EXPECT_EQ(delegate->removed.back().name(), name);

  source = publish(name.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, name); }, 30000));
  EXPECT_TRUE(manager->findInputOrSimilar(*listed)) << "found again when it comes back (by name at least)";
}

// Both sources come from publish() with the same application name, so the description is what
// tells them apart here.
TEST_F(CameraEndToEnd, aSourceUnderOurOwnNameIsNeverListed) {
  const QString own = QString::fromStdString(HZXGlobalSettings::appName()) + " Main Output";
  auto ours = publish(own.toStdString(), PWPixelFormat::BGRA, 64, 48);
  auto theirs = publish("Test Pattern Other", PWPixelFormat::BGRA, 64, 48);
  // Absence cannot be waited for. The other source is published second, and its appearance shows
  // that the manager has taken in new devices by the time our own name is looked for.
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, "Test Pattern Other"); }, 30000));
  EXPECT_FALSE(listsName(*manager, own));
  // Checks the announcements as well as the present list, which catches a source that was listed
  // briefly and then dropped.
  for (const auto& input : delegate->added) EXPECT_NE(input.name(), own);
}

TEST_F(CameraEndToEnd, aCameraThatVanishesWhileItStartsLeavesNoInputAndNoFrame) {
  const QString name = "Test Pattern Vanishing";
  auto source = publish(name.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, name); }, 30000));
  manager->setSelectedInput(manager->findInputOrSimilar(HZXVideoIOReference({}, name, 1)));
  // There is deliberately no wait between selecting and destroying, so the source disappears while
  // the session may still be starting. Waiting for a first frame here would test an ordinary
  // unplugging instead.
  source.reset();  // gone while the session attaches it
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !listsName(*manager, name); }, 30000));
  EXPECT_FALSE(manager->isInputSelected()) << "the vanished camera is no longer selected";
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !manager->webcamSession().isRunning(); }, 30000));
  // Empties the buffer of a frame that may have arrived before the camera went away. Without this,
  // the loop below could count that frame as one delivered afterwards.
  manager->lockedImageBuffer().performActionIfFresh([](const HZXLockedImageBuffer::Frame&) {});
  int frames = 0;
  for (int i = 0; i < 20; ++i) {
    // Running the event loop on each pass gives work still queued for this thread the chance to
    // deliver a late frame. Here even a call with a null image counts as a frame, which is
    // stricter than the count used for the next camera.
    QCoreApplication::processEvents();
    manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>&) { ++frames; });
  }
  EXPECT_EQ(frames, 0) << "no frame after the camera is gone";

  const QString next = "Test Pattern After";
  auto other = publish(next.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, next); }, 30000));
  manager->setSelectedInput(manager->findInputOrSimilar(HZXVideoIOReference({}, next, 1)));
  ASSERT_TRUE(PipeWireTestSession::waitFor(
      [&] {
        manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>& image) { frames += image ? 1 : 0; });
        return frames > 0;
      },
      30000))
      << "the next camera chosen delivers frames";

  // Stopped, nothing of the vanished camera's start stays behind: the thread the capture layer held
  // ends once it is let go, and its session and camera are freed on it.
  manager.reset();
  EXPECT_TRUE(PipeWireTestSession::waitFor([] { return HZXWebcamSession::threadsLeftBehind() == 0; }, 120000))
      << HZXWebcamSession::threadsLeftBehind() << " session thread(s) still stuck";
}

class StateModule : public HZXVideoInputStateDelegate {
 public:
  std::shared_ptr<KXContext> kestrixContext() override { return context; }
  bool saveVideoSourcesWithCurrentPatch() override { return false; }
  void clearPortImageForVideoInputState(HZXVideoInputState&) override { ++cleared; }
  void hasSelectedSourceUpdated(bool has, HZXVideoInputState&) override { lit = has; }
  std::shared_ptr<KXContext> context;
  int cleared = 0;
  bool lit = false;
};

// Drops the selection handler, so the selection changes only when the state itself selects an
// item. The restored choice therefore cannot come from a simulated user.
class NamesOnlyPicker : public HZXVideoInputStatePresenterView {
 public:
  void addItemWithTitle(const QString& title) override { items.append(title); }
  void removeItemAtIndex(int index) override { items.removeAt(index); }
  void selectItemAtIndex(int index) override { selected = index; }
  int indexOfSelectedItem() const override { return selected; }
  void setSelectionHandler(std::function<void()>) override {}
  QStringList items;
  int selected = -1;
};

TEST_F(CameraEndToEnd, aModulesCameraIsRestoredGoesDarkWhenUnpluggedAndComesBack) {
  const QString name = "Test Pattern Module";
  auto source = publish(name.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, name); }, 30000));
  const HZXVideoIOReference chosen = *manager->findInputOrSimilar(HZXVideoIOReference({}, name, 1));
  auto module = std::make_shared<StateModule>();
  module->context = delegate->context;
  auto patch = std::make_shared<HZXInMemoryVideoRefStorage>();
  auto defaults = std::make_shared<HZXInMemoryVideoRefStorage>();
  // Both storages hold the same camera, so the restore does not depend on which of them the state
  // reads.
  patch->setReference(chosen);
  defaults->setReference(chosen);
  auto picker = std::make_shared<NamesOnlyPicker>();
  auto state = HZXVideoInputState::create(module, QSizeF(64, 48), std::make_shared<HZXVideoInputStatePresenter>(picker),
                                          patch, defaults);
  ASSERT_TRUE(state->hasSelectedSource()) << "the stored camera is restored";
  auto frameArrives = [&] {
    // The flag starts false on each call of frameArrives(), so the second use, after replugging,
    // needs a new non-null image and cannot pass on the result of the first.
    bool got = false;
    return PipeWireTestSession::waitFor(
        [&] {
          state->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>& image) { got = image != nullptr; });
          return got;
        },
        30000);
  };
  EXPECT_TRUE(frameArrives());

  source.reset();
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !state->hasSelectedSource(); }, 30000));
  // At least one clearing is required, not exactly one, as the module may be told more than once.
  EXPECT_GE(module->cleared, 1) << "the module's output is cleared";
  EXPECT_FALSE(module->lit);
  EXPECT_EQ(patch->reference()->name(), name) << "what is stored survives the unplugging";

  source = publish(name.toStdString(), PWPixelFormat::BGRA, 64, 48);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return state->hasSelectedSource(); }, 30000))
      << "plugged back in, the camera is chosen again";
  EXPECT_TRUE(module->lit);
  // QStringList::value() gives an empty string for an index outside the list, so a selection of -1
  // fails the comparison instead of crashing the test.
  EXPECT_EQ(picker->items.value(picker->selected), name);
  EXPECT_TRUE(frameArrives());
}

// `tolerance` is the largest difference allowed in one colour channel, out of 255. The RGB layouts
// get 2, which leaves room for rounding. The YUV layouts get 14, because neighbouring pixels share
// chroma samples and the colour conversion adds rounding of its own.
struct DeliveryCase {
  PWPixelFormat format;
  int width, height;
  size_t extraRowBytes;
  int tolerance;
};

TEST_F(CameraEndToEnd, aChosenSourceDeliversThePatternInEveryFormat) {
  const DeliveryCase cases[] = {
      {PWPixelFormat::RGBA, 64, 48, 0, 2}, {PWPixelFormat::BGRA, 64, 48, 0, 2}, {PWPixelFormat::RGBx, 64, 48, 0, 2},
      {PWPixelFormat::BGRx, 64, 48, 0, 2}, {PWPixelFormat::NV12, 64, 48, 0, 14}, {PWPixelFormat::YUY2, 64, 48, 0, 14},
      {PWPixelFormat::I420, 64, 48, 0, 14},
      // Rows padded to whole words: 104 bytes of luma and 52 (I420) or 104 (NV12) of chroma per row.
      {PWPixelFormat::I420, 102, 30, 0, 14}, {PWPixelFormat::NV12, 102, 30, 0, 14},
  };
  for (const auto& c : cases) {
    // Format, width and padding make the name different for each case, so a source from an earlier
    // case that is still listed cannot be taken for the new one. The two I420 cases, for instance,
    // end in "64+0" and "102+0".
    const std::string name = std::string("Test Pattern ") + pwPixelFormatName(c.format) + " " +
                             std::to_string(c.width) + "+" + std::to_string(c.extraRowBytes);
    SCOPED_TRACE(name);
    auto source = publish(name, c.format, c.width, c.height, c.extraRowBytes);
    // A failed wait ends the whole test, so the formats after it are not tried. The trace above
    // names the case that stopped it.
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listsName(*manager, QString::fromStdString(name)); }, 30000));
    // The context and the manager both take the size of the case, so the picture comes out at one
    // pixel per source pixel and can be compared without scaling.
    delegate->context->setDimensions({c.width, c.height});
    manager->setDimensions(QSizeF(c.width, c.height));
    manager->setSelectedInput(manager->findInputOrSimilar(HZXVideoIOReference({}, QString::fromStdString(name), 1)));

    QImage picture;
    // Frames of the previous source may still be in the buffer: wait for one of this size.
    ASSERT_TRUE(PipeWireTestSession::waitFor(
        [&] {
          manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>& image) {
            QImage read = readBack(*delegate->context, image);
            // Two sizes are checked because they come from different places: the picture's from
            // the drawing, the texture's from the uploaded camera frame. A leftover 64x48 frame
            // drawn at 102x30 would pass the first check and fail the second.
            if (read.size() == QSize(c.width, c.height) && manager->imageBufferAdapter()->textureSize() ==
                                                               (KXSize{c.width, c.height}))
              picture = read;
          });
          delegate->context->flush();
          return !picture.isNull();
        },
        30000))
        << "no frame arrived";
    // Which frame of the repeating pattern was caught is unknown, so the picture is compared with
    // each frame of one period and the smallest worst difference counts. 255 is the largest
    // possible channel difference, so the first comparison can only keep or lower it.
    int best = 255;
    for (uint64_t frame = 0; frame < uint64_t(test_pattern::kPeriod); ++frame) {
      best = std::min(best, worstDifference(picture, frame));
    }
    EXPECT_LE(best, c.tolerance) << "the pixels do not match the pattern";
    std::printf("%s: delivered as %s\n", name.c_str(),
                hzxCameraPixelFormatName(manager->imageBufferAdapter()->textureFormat()));
    QDir().mkpath(QStringLiteral(VEXEL_SCREENSHOT_DIR));
    picture.save(QStringLiteral(VEXEL_SCREENSHOT_DIR "/camera_end_to_end_%1.png").arg(QString::fromStdString(name).replace(' ', '_')));
    // The input is deselected while its source still exists; the source is destroyed at the end of
    // this pass. The next case thus starts with no camera selected.
    manager->setSelectedInput(std::nullopt);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The session comes first: Qt Multimedia connects to PipeWire once per process.
  PipeWireTestSession pipewire;
  // The session is declared before the application, so it is destroyed after it, and the pointer
  // stays valid for the whole test run.
  session = &pipewire;
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  return result;
}
