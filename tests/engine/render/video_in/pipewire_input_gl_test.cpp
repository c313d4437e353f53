// Other programs' PipeWire video sources as inputs, for real: a private PipeWire session (with
// WirePlumber, and at the end without it) and our PipeWire video source publishing the test pattern
// under other applications' names. Sources are listed by the naming rules as they come and go, ours
// never, each once however often announced; a chosen source delivers the pattern; without a
// session manager the input links itself; a source in a format we do not read gives no frame.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "engine/render/video_in/HZXVideoInputManagerPipeWire.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWSourceDirectory.h"
#include "platform/pipewire/PWVideoSource.h"
#include "platform/pipewire/PWVideoStreamReader.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Set by main before the tests run and points to an object on main's stack, so it outlives every
// test. The fixture dereferences it without a null check, so another main for these tests would
// have to set it as well.
PipeWireTestSession* session = nullptr;

// Keeps every report in the order it came and never takes one back: an input that has gone is
// still in added. Counts therefore cover the whole test, and each test starts from empty lists
// because the fixture makes a new delegate.
class RecordingDelegate : public HZXVideoInputManagerDelegate {
 public:
  // Null until SetUp stores a context, which it does before the manager is created with this
  // delegate.
  std::shared_ptr<KXContext> kestrixContext() override { return context; }
  void videoInputManagerInputAdded(HZXVideoInputManager&, const HZXVideoIOReference& input) override {
    added.push_back(input);
  }
  void videoInputManagerInputRemoved(HZXVideoInputManager&, const HZXVideoIOReference& input) override {
    removed.push_back(input);
  }
  // An input without a name is not counted, because an absent optional never equals a string.
  int timesAdded(const QString& name) const {
    return int(std::count_if(added.begin(), added.end(), [&](const auto& r) { return r.name() == name; }));
  }
  std::shared_ptr<KXContext> context;
  std::vector<HZXVideoIOReference> added;
  std::vector<HZXVideoIOReference> removed;
};

// Collects the video-in log for as long as it lives. The sink holds a pointer to this object, so
// the object must stay where it was built, and the destructor takes the sink away before the mutex
// and the lines are destroyed.
struct LogLines {
  LogLines() {
    // The lock, taken here and in saw(), allows lines to be logged from a thread other than the
    // one that searches them.
    HZXVideoInLog::setSink([this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
  }
  ~LogLines() { HZXVideoInLog::setSink(nullptr); }
  // Searches all that was logged since construction, so a line that came before the call counts
  // too. Build the object before the action whose line is awaited.
  bool saw(const std::string& text) {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

// Answers a copy of the first input with this name, which stays usable after the manager drops the
// input. Tests poll it while they wait for a source to come or go.
std::optional<HZXVideoIOReference> listed(const HZXVideoInputManager& manager, const QString& name) {
  for (const auto& input : manager.inputs()) {
    if (input.name() == name) return input;
  }
  return std::nullopt;
}

// The returned object is the publication: resetting it makes the source disappear from the
// listing. With "Cam" and "Left" the shown name becomes "Cam - Left", which is what the tests wait
// for.
std::unique_ptr<PWVideoSource> publish(const std::string& application, const std::string& node,
                                       PWPixelFormat format = PWPixelFormat::BGRA, int width = 64, int height = 48) {
  // Without a description: these sources are named by the rule for sources that give none.
  PWVideoSource::Options options;
  options.nodeName = node;
  options.applicationName = application;
  options.format = format;
  options.width = width;
  options.height = height;
  options.framesPerSecond = 30;
  std::string error;
  auto source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
  // A failure is recorded but does not stop the test, since the fatal form cannot be used in a
  // function that returns a value. The caller then gets a null source.
  EXPECT_TRUE(source) << error;
  return source;
}

// Delegate, context and manager are new for each test; the PipeWire session is shared by all of
// them. Sources that a test publishes are its own locals and are gone before TearDown runs.
class PipeWireInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves the test body out, but TearDown still runs, with a null manager that it
    // can reset without harm.
    if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
    // The same 64 by 48 as the default size in publish(), so a picture read back can be compared
    // with the pattern pixel by pixel.
    delegate->context = KXContext::contextWithDimensions({64, 48});
    ASSERT_TRUE(delegate->context);
    manager = HZXVideoInputManagerPipeWire::create(delegate, QSizeF(64, 48));
    manager->populateInputsList();
  }
  void TearDown() override { manager.reset(); }

  // Waits for a frame of the chosen source and answers it read back (sRGB, row 0 at the top).
  QImage nextPicture() {
    // A null image means that no frame has come yet; the wait below ends as soon as it is filled.
    QImage picture;
    PipeWireTestSession::waitFor(
        [&] {
          // The block is called only when there is a frame, and before this call returns, so the
          // local picture can be filled by reference and tested right after. If the wait gives up,
          // the null picture goes back and the caller must check it.
          manager->performActionWithLatestFrame(
              [&](const std::shared_ptr<KXDrawable>& image) { picture = readBack(*delegate->context, image); });
          delegate->context->flush();
          return !picture.isNull();
        },
        30000);
    return picture;
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<HZXVideoInputManagerPipeWire> manager;
};

}  // namespace

// Tries the rule alone, without a session. The description wins, then application and node joined
// by " - ", then whichever of the two is there, then a fixed text. Fields of only white space
// count as empty, and a line break becomes a space. A name of 300 characters is cut to 197 plus
// three dots, 200 in all.
TEST(PipeWireInputNames, theDescriptionOrElseApplicationAndNodeNamesMakeTheShownName) {
  struct Case {
    std::string description, application, node;
    QString shown;
  } cases[] = {
      {"LeftCamera", "CamApp", "cam_left_node", "LeftCamera"},  // the name made for people
      {"", "Cam", "Left", "Cam - Left"},
      {"", "Cam", "", "Cam"},
      {"", "", "Left", "Left"},
      {"", "", "", "(Unnamed Video Source)"},
      {" \t", "  ", "\t", "(Unnamed Video Source)"},
      {"", "Cam\nEvil", "<b>Left</b>", "Cam Evil - <b>Left</b>"},  // one line; markup stays text
      {"Left\nCamera", "Cam", "Left", "Left Camera"},
      {std::string(300, 'a'), "", "", QString(197, 'a') + "..."},
      {"", std::string(300, 'a'), "", QString(197, 'a') + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HZXVideoInputManagerPipeWire::nameOf(c.description, c.application, c.node), c.shown)
        << c.shown.toStdString();
  }
}

TEST_F(PipeWireInput, anotherProgramsSourceIsListedByTheNamingRulesAndDroppedWhenItGoes) {
  auto source = publish("Cam", "Left");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Cam - Left").has_value(); }, 30000));
  const auto reference = *listed(*manager, "Cam - Left");
  // PipeWire sources carry the same kind as other shared sources, the one that isSyphon() tests
  // for.
  EXPECT_TRUE(reference.isSyphon());
  EXPECT_TRUE(reference.identifier().has_value());
  EXPECT_EQ(delegate->timesAdded("Cam - Left"), 1);

  source.reset();
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !listed(*manager, "Cam - Left"); }, 30000));
  // Has to be fatal: back() on an empty vector in the next check would be undefined.
  ASSERT_EQ(delegate->removed.size(), 1u);
  EXPECT_EQ(delegate->removed.back(), reference);

  // The reference comes from the first publication. The new one may have another identifier, so
  // the lookup has to be able to fall back on the name.
  source = publish("Cam", "Left");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Cam - Left").has_value(); }, 30000));
  EXPECT_TRUE(manager->findInputOrSimilar(reference)) << "found again when it comes back (by name at least)";
}

// That something is not listed proves little until it had its chance. So a foreign source shows
// that announcements reach the manager, and a separate directory shows that our node is really
// there, before the list is examined.
TEST_F(PipeWireInput, ourOwnSourcesAreNeverListedAndTheirRetirementReportsNothing) {
  const std::string own = HZXGlobalSettings::appName();
  auto ours = publish(own, "Main_Output");
  auto theirs = publish("Other", "Feed");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Other - Feed").has_value(); }, 30000));
  // The directory did see ours: it is only left out of the list.
  std::string error;
  auto directory = PWSourceDirectory::create(nullptr, nullptr, &error);
  ASSERT_TRUE(directory) << error;
  // Ours has its own connection: its node may reach the daemon after theirs was listed.
  EXPECT_TRUE(PipeWireTestSession::waitFor(
      [&] {
        const auto all = directory->sources();
        return std::any_of(all.begin(), all.end(), [&](const PWSourceInfo& s) { return s.applicationName == own; });
      },
      30000));
  // Without a description the shown name begins with the application name, so one of ours would be
  // caught by this prefix. The name can be dereferenced because the naming rule gives even a
  // source without any names a text.
  for (const auto& input : manager->inputs()) EXPECT_FALSE(input.name()->startsWith(QString::fromStdString(own)));

  // Counted as a difference, so that earlier removals do not matter. Ours is dropped first, and
  // the wait ends once theirs has left the list.
  const size_t removedBefore = delegate->removed.size();
  ours.reset();
  theirs.reset();
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !listed(*manager, "Other - Feed"); }, 30000));
  EXPECT_EQ(delegate->removed.size(), removedBefore + 1) << "only the listed source is reported gone";
}

TEST_F(PipeWireInput, aSecondAnnouncementListsNothingTwiceAndReportsNothingAgain) {
  auto source = publish("Cam", "Twice");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Cam - Twice").has_value(); }, 30000));
  std::string error;
  auto directory = PWSourceDirectory::create(nullptr, nullptr, &error);
  ASSERT_TRUE(directory) << error;
  // Before this the directory's list may still be incomplete, and the loop below might announce
  // nothing.
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return directory->isSynced(); }, 30000));
  for (const PWSourceInfo& info : directory->sources()) {
    manager->addSource(info);  // the same nodes announced again
    manager->addSource(info);
  }
  // Listing again is the third way to meet the same node, after the manager's own discovery and
  // the calls by hand.
  manager->populateInputsList();
  EXPECT_EQ(delegate->timesAdded("Cam - Twice"), 1);
  int entries = 0;
  for (const auto& input : manager->inputs()) entries += input.name() == "Cam - Twice" ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(PipeWireInput, aChosenSourceDeliversThePatternAndChoosingItAgainKeepsItsStream) {
  const PWPixelFormat formats[] = {PWPixelFormat::BGRA, PWPixelFormat::RGBA, PWPixelFormat::BGRx, PWPixelFormat::RGBx};
  for (PWPixelFormat format : formats) {
    // The format is part of the name, so each round waits for its own source and cannot pick up
    // the one from the round before.
    const std::string node = std::string("Pattern ") + pwPixelFormatName(format);
    SCOPED_TRACE(node);
    auto source = publish("Pattern Maker", node, format);
    const QString name = QString::fromStdString("Pattern Maker - " + node);
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, name).has_value(); }, 30000));
    // One manager serves all four rounds and its count keeps growing, so only the increase is
    // checked.
    const int started = manager->streamsStarted();
    manager->setSelectedInput(listed(*manager, name));
    manager->setSelectedInput(listed(*manager, name));
    EXPECT_EQ(manager->streamsStarted(), started + 1) << "the same source again does not restart its stream";
    const QImage picture = nextPicture();
    ASSERT_FALSE(picture.isNull()) << "no frame arrived";
    EXPECT_EQ(picture.size(), QSize(64, 48));
    // Which frame arrived is not known, so the picture is compared with every phase of the pattern
    // and the closest one counts. The search starts from 255, the largest difference an 8-bit
    // channel can have, and a rest of 2 is accepted.
    int best = 255;
    for (uint64_t frame = 0; frame < uint64_t(test_pattern::kPeriod); ++frame) {
      best = std::min(best, worstDifference(picture, frame));
    }
    EXPECT_LE(best, 2) << "the pixels do not match the pattern";
    // Choosing nothing must end the stream at once, while the source is still published.
    manager->setSelectedInput(std::nullopt);
    EXPECT_FALSE(manager->hasStream());
  }
}

TEST_F(PipeWireInput, theChosenSourceGoingAwayClearsTheChoiceAndStopsItsStream) {
  auto source = publish("Cam", "Going");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Cam - Going").has_value(); }, 30000));
  manager->setSelectedInput(listed(*manager, "Cam - Going"));
  // Makes sure that the stream was really delivering before its source is taken away.
  ASSERT_FALSE(nextPicture().isNull());
  source.reset();
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return !manager->isInputSelected(); }, 30000));
  EXPECT_FALSE(manager->hasStream());
  // The frame read earlier must not be handed out again once the choice is gone.
  int frames = 0;
  manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>&) { ++frames; });
  EXPECT_EQ(frames, 0);
}

// The refusal shows as a log line, and waiting for that line gives a definite moment at which to
// check that no frame came. The wide case is 8 pixels over the limit but only 2 rows high, 65,600
// bytes a frame.
TEST_F(PipeWireInput, aSourceInAFormatWeDoNotReadGivesALogLineAndNoFrame) {
  struct Case {
    const char* node;
    PWPixelFormat format;
    int width, height;
  } cases[] = {
      {"Planar", PWPixelFormat::NV12, 64, 48},   // not a format we read
      {"Huge", PWPixelFormat::BGRA, 8200, 2},    // wider than 8192
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    // Built before the source is published and chosen so that no line is missed, and anew for each
    // case.
    LogLines log;
    auto source = publish("Cam", c.node, c.format, c.width, c.height);
    const QString name = QString("Cam - ") + c.node;
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, name).has_value(); }, 30000));
    manager->setSelectedInput(listed(*manager, name));
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return log.saw("Video source \"" + name.toStdString() + "\""); }, 30000))
        << "no log line for the refused format";
    int frames = 0;
    manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>&) { ++frames; });
    EXPECT_EQ(frames, 0);
    // The refused stream still exists here and can be asked for its count; it must be read before
    // the choice is cleared.
    EXPECT_EQ(manager->stream()->framesReceived(), 0u);
    manager->setSelectedInput(std::nullopt);
  }
}

TEST_F(PipeWireInput, malformedBuffersAreDroppedWithALogLineAndGoodOnesStillArrive) {
  // Frames 0 to 29 announce what the test case says; later frames are whole again.
  struct Case {
    const char* what;
    // Changes only the announced size and row length. At four bytes a pixel a whole frame has
    // 12,288 bytes in rows of 256: half is 6,144, four times is 49,152, and a row length of 16
    // covers just 4 pixels.
    std::function<void(uint32_t&, int32_t&)> damage;
    const char* logged;
  } cases[] = {
      {"empty", [](uint32_t& size, int32_t&) { size = 0; }, "an empty frame"},
      {"short", [](uint32_t& size, int32_t&) { size /= 2; }, "fewer bytes than its size needs"},
      {"short rows", [](uint32_t&, int32_t& stride) { stride = 16; }, "rows shorter than its width"},
      {"past the block", [](uint32_t& size, int32_t&) { size *= 4; }, "fewer bytes than its size needs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LogLines log;
    PWVideoSource::Options options;
    options.nodeName = std::string("Damaged ") + c.what;
    options.applicationName = "Cam";
    options.width = 64;
    options.height = 48;
    options.framesPerSecond = 60;
    auto damage = c.damage;
    // At 60 frames per second the 30 damaged frames make up half a second; frame 30 is the first
    // that is announced as it is.
    options.announce = [damage](uint64_t frame, uint32_t& size, int32_t& stride) {
      if (frame < 30) damage(size, stride);
    };
    std::string error;
    auto source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
    ASSERT_TRUE(source) << error;
    const QString name = QString::fromStdString("Cam - " + options.nodeName);
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, name).has_value(); }, 30000));
    manager->setSelectedInput(listed(*manager, name));
    // Waiting for the line first proves that a damaged buffer was met, so the picture taken next
    // shows recovery and not merely a good start.
    ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return log.saw(c.logged); }, 30000)) << "no log line";
    const QImage picture = nextPicture();
    ASSERT_FALSE(picture.isNull()) << "whole frames after the damaged ones never arrived";
    int best = 255;
    for (uint64_t frame = 0; frame < uint64_t(test_pattern::kPeriod); ++frame) {
      best = std::min(best, worstDifference(picture, frame));
    }
    EXPECT_LE(best, 2) << "a damaged frame reached the picture";
    // Read while the source is still chosen, since clearing the choice also drops the stream.
    EXPECT_GT(manager->stream()->buffersRefused(), 0u);
    manager->setSelectedInput(std::nullopt);
  }
}

// Last: it stops WirePlumber for the rest of the process.
TEST_F(PipeWireInput, withoutASessionManagerTheInputLinksItself) {
  // The tests of a suite run in the order they are written unless shuffling is asked for;
  // shuffled, later ones would run without WirePlumber.
  session->stopSessionManager();
  auto source = publish("Cam", "Unmanaged");
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return listed(*manager, "Cam - Unmanaged").has_value(); }, 30000));
  manager->setSelectedInput(listed(*manager, "Cam - Unmanaged"));
  ASSERT_FALSE(nextPicture().isNull()) << "no frame arrived without a session manager";
  // Exactly one request: the link is made once, not again while frames flow.
  EXPECT_EQ(manager->stream()->linksRequested(), 1);
}

// The session is declared first, so it is there before the application and the tests and is
// destroyed after them. Qt takes its own arguments out before GoogleTest reads the rest.
int main(int argc, char** argv) {
  PipeWireTestSession pipewire;
  session = &pipewire;
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
