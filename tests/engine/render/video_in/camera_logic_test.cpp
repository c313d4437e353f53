// The camera's format choice, the newest frame behind its lock, what a frame must hold to be
// uploaded, the access alerts, and what identifies a camera across restarts.
#include "engine/render/video_in/HZXCameraDeviceList.h"
#include "engine/render/video_in/HZXCameraPermissions.h"
#include "engine/render/video_in/HZXLockedImageBuffer.h"
#include "engine/render/video_in/HZXVideoFormatSelector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the camera rules that need no device, GL context or PipeWire session, using hand-made
// descriptions and frames. Identity, format choice and frame validity are tested from tables: each
// row holds an input and its expected answer, and its label is printed on failure. The buffer and
// permission tests instead walk through a sequence of calls, where each expectation depends on the
// steps before it. The small builders fill in just the fields that matter for the rule at hand.
PWSourceInfo pipeWireSource(std::string description, std::string node, std::string identity, std::string api = "",
                            std::string v4l2Path = "", std::string card = "") {
  PWSourceInfo source;
  source.description = std::move(description);
  source.nodeName = std::move(node);
  source.identity = std::move(identity);
  source.deviceApi = std::move(api);
  source.v4l2Path = std::move(v4l2Path);
  source.v4l2Card = std::move(card);
  return source;
}

// What a device Qt lists by name is known by: not Qt's counter, but what stays when the device, its
// program or we start again.
TEST(CameraIdentity, aDeviceIsIdentifiedByWhatStays) {
  const std::vector<PWSourceInfo> sources = {
      pipeWireSource("LeftCamera", "cam_left_node", "cam_left_node"),
      pipeWireSource("", "bare_node", "bare_node"),
      pipeWireSource("HD Webcam", "v4l2_input.pci-0000_00_14.0-usb-0_1_1.0", "v4l2:/dev/video0", "v4l2", "/dev/video0",
                     "HD Webcam: HD Webcam"),
      pipeWireSource("Rear", "libcamera_input.rear", "libcamera:rear", "libcamera"),
  };
  // This card's path is in none of the sources above, so "Integrated Camera" can only be
  // identified from the card list. "Capture Box" is in neither list and falls through to its name.
  const std::vector<HZXV4L2Card> cards = {{"/dev/video2", "Integrated Camera"}};
  const struct {
    const char* name;
    // How many devices of the same name came earlier. With 0 the fallback identity is the plain
    // name; with 1 the device is the second of its kind and gets "#2".
    int sameNameBefore;
    QString identity;
    bool programStream;
  } cases[] = {
      {"LeftCamera", 0, "cam_left_node", true},                       // another program's stream
      {"bare_node", 0, "bare_node", true},                            // named by its node when it has no description
      {"HD Webcam", 0, "v4l2:/dev/video0 HD Webcam: HD Webcam", false},  // a V4L2 camera's node: path and card
      {"Rear", 0, "libcamera:rear", false},                           // a camera's node of another API
      {"Integrated Camera", 0, "v4l2:/dev/video2 Integrated Camera", false},  // V4L2 only: path and card
      {"Capture Box", 0, "camera:Capture Box", false},                // nothing else to go by: the name
      {"Capture Box", 1, "camera:Capture Box#2", false},              // and its place among the alike
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the check. For "LeftCamera", where true is expected, it starts false.
    bool programStream = !c.programStream;
    EXPECT_EQ(hzxCameraIdentityOf(c.name, sources, cards, c.sameNameBefore, &programStream), c.identity) << c.name;
    EXPECT_EQ(programStream, c.programStream) << c.name;
  }
}

HZXCameraFormat format(int w, int h, std::vector<std::pair<double, double>> ranges,
                       HZXCameraPixelFormat pixels = HZXCameraPixelFormat::BGRA) {
  HZXCameraFormat f;
  f.width = w;
  f.height = h;
  f.pixelFormat = pixels;
  f.frameRateRanges = std::move(ranges);
  return f;
}

struct FormatCase {
  const char* what;
  QSizeF rendering;
  std::vector<HZXCameraFormat> formats;
  // Index into `formats`, or empty when no format is usable. `creditedRate` is compared only when
  // an index is expected.
  std::optional<size_t> chosen;
  double creditedRate;
};

// Size distance is the width difference plus the height difference. For 800x600, 640x480 gives 160
// + 120 = 280 and 1920x1080 gives 1120 + 480 = 1600. Rate only decides between equal sizes: the
// ranges 15-30 and 50-55 are credited 55, which is 5 away from 60 instead of 30. Unusable formats
// drop out before distance counts, so a 640x480 format without rates loses to 1920x1080 even
// though its own distance is 0.
TEST(VideoFormatSelector, choosesTheNearestSizeThenTheNearestRate) {
  const FormatCase cases[] = {
      {"the nearer size wins (280 against 1600)", {800, 600},
       {format(640, 480, {{1, 30}}), format(1920, 1080, {{1, 30}})}, 0, 30},
      {"at one size the rate that reaches 60 wins", {1280, 720},
       {format(1280, 720, {{1, 30}}), format(1280, 720, {{1, 60}})}, 1, 60},
      {"the range nearest 60 is credited", {1280, 720}, {format(1280, 720, {{15, 30}, {50, 55}})}, 0, 55},
      {"one range 15-30 is credited 30", {1280, 720}, {format(1280, 720, {{15, 30}})}, 0, 30},
      {"a full tie keeps the earlier format", {1280, 720},
       {format(1280, 720, {{1, 30}}), format(1280, 720, {{1, 30}})}, 0, 30},
      {"a format without rate ranges is passed over", {640, 480},
       {format(640, 480, {}), format(1920, 1080, {{1, 30}})}, 1, 30},
      {"a format without any rate is passed over", {640, 480}, {format(640, 480, {{0, 0}})}, std::nullopt, 0},
      {"zero and absurd sizes are passed over", {640, 480},
       {format(0, 480, {{1, 60}}), format(100000, 480, {{1, 60}}), format(320, 240, {{1, 60}})}, 2, 60},
      {"pixel formats we do not read are passed over", {640, 480},
       {format(640, 480, {{1, 60}}, HZXCameraPixelFormat::Unknown), format(320, 240, {{1, 60}})}, 1, 60},
      {"no formats at all", {640, 480}, {}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // A new selector for each row keeps the best format of one case from influencing the next.
    HZXVideoFormatSelector selector;
    selector.setDesiredResolution(c.rendering);
    EXPECT_EQ(selector.pickBestFormat(c.formats), c.chosen) << c.what;
    EXPECT_EQ(selector.hasFoundBestFormat(), c.chosen.has_value()) << c.what;
    if (c.chosen) {
      EXPECT_DOUBLE_EQ(selector.bestFrameRate(), c.creditedRate) << c.what;
    }
  }
}

// The width serves as a label that tells frames apart. The frame has no planes or pixels, so it
// suits the buffer test but could not be uploaded.
std::shared_ptr<const HZXCameraFrame> frameOf(int tag) {
  auto frame = std::make_shared<HZXCameraFrame>();
  frame->width = tag;
  return frame;
}

TEST(LockedImageBuffer, holdsOnlyTheNewestFrameAndHandsItOutOnce) {
  HZXLockedImageBuffer buffer;
  int calls = 0;
  int seen = 0;
  auto take = [&](const HZXLockedImageBuffer::Frame& f) {
    ++calls;
    // -1 marks a call made without a frame, which differs from 0, the value before any call.
    seen = f ? f->width : -1;
  };
  EXPECT_FALSE(buffer.performActionIfFresh(take)) << "empty and not fresh at creation";
  buffer.setContents(frameOf(1));
  buffer.setContents(frameOf(2));
  EXPECT_TRUE(buffer.performActionIfFresh(take));
  EXPECT_EQ(seen, 2) << "frames between two ticks replace each other";
  EXPECT_FALSE(buffer.performActionIfFresh(take)) << "the second tick without a frame calls nothing";
  EXPECT_EQ(calls, 1);

  // The block ends the test's own hold on the frame, leaving the buffer's as the last one. The
  // weak pointer can then show whether cleanUp() really lets go; with `frame` still in scope it
  // would not expire.
  std::weak_ptr<const HZXCameraFrame> released;
  {
    auto frame = frameOf(3);
    released = frame;
    buffer.setContents(frame);
  }
  buffer.cleanUp();
  EXPECT_TRUE(released.expired()) << "cleaning up releases the frame";
  // Freshness and contents are separate: setContents() set the mark, and cleanUp() removed just
  // the frame. The next take therefore still runs its action and receives null, so callers must
  // handle a missing frame.
  EXPECT_TRUE(buffer.isFresh()) << "cleaning up leaves the fresh mark";
  EXPECT_TRUE(buffer.performActionIfFresh(take));
  EXPECT_EQ(seen, -1) << "a fresh buffer without a frame calls with none";
}

struct FrameCase {
  const char* what;
  HZXCameraPixelFormat format;
  int width, height;
  size_t bytesPerRow;
  size_t mappedBytes;
  int planes;
  bool accepted;
};

// A 16-pixel BGRA row needs 16 * 4 = 64 bytes. With a stride of 80, eight rows need 80 * 7 + 64 =
// 624 bytes, because the last row may end without its padding. One byte less than 64 * 8 = 512 is
// refused, as are strides of 60, below the row's own bytes, and 66, not a multiple of 4. The NV12
// row has its full 16 * 8 luma bytes, so the absent chroma plane is what rejects it.
TEST(CameraFrame, aFrameMustHoldWhatItStates) {
  static uint8_t memory[1 << 16];
  const FrameCase cases[] = {
      {"a whole BGRA frame", HZXCameraPixelFormat::BGRA, 16, 8, 64, 64 * 8, 1, true},
      {"padded rows", HZXCameraPixelFormat::BGRA, 16, 8, 80, 80 * 7 + 64, 1, true},
      {"a pixel format we do not read", HZXCameraPixelFormat::Unknown, 16, 8, 64, 512, 1, false},
      {"zero size", HZXCameraPixelFormat::BGRA, 0, 8, 64, 512, 1, false},
      {"an absurd size", HZXCameraPixelFormat::BGRA, 100000, 8, 400000, 1 << 16, 1, false},
      {"shorter than its stated size", HZXCameraPixelFormat::BGRA, 16, 8, 64, 64 * 8 - 1, 1, false},
      {"rows shorter than the width", HZXCameraPixelFormat::BGRA, 16, 8, 60, 60 * 8, 1, false},
      {"rows of partial pixels", HZXCameraPixelFormat::BGRA, 16, 8, 66, 66 * 8, 1, false},
      {"a plane missing", HZXCameraPixelFormat::NV12, 16, 8, 16, 128, 1, false},
  };
  for (const auto& c : cases) {
    HZXCameraFrame frame;
    frame.format = c.format;
    frame.width = c.width;
    frame.height = c.height;
    frame.planeCount = c.planes;
    // Only the first plane is filled in, which is enough for BGRA and leaves NV12 incomplete.
    frame.planes[0] = {memory, c.bytesPerRow, c.mappedBytes};
    // The reason for a refusal is printed with the label, so a row that fails shows which rule was
    // applied.
    EXPECT_EQ(!frame.problem().has_value(), c.accepted) << c.what << ": " << frame.problem().value_or("accepted");
  }
}

class RecordingAlerts : public HZXCameraAlertPresenter {
 public:
  void present(const HZXAlert& alert) override { messages.push_back(alert.message); }
  std::vector<QString> messages;
};

class CountingDelegate : public HZXCameraPermissionsDelegate {
 public:
  void cameraPermissionDenied() override { ++denied; }
  int denied = 0;
};

TEST(CameraPermissions, refusedAccessShowsItsAlertEachTimeAndGrantedShowsNone) {
  auto alerts = std::make_shared<RecordingAlerts>();
  auto delegate = std::make_shared<CountingDelegate>();
  HZXCameraPermissions permissions(delegate, HZXCameraPermissionsPopup(alerts));
  permissions.request();
  EXPECT_TRUE(alerts->messages.empty()) << "access counts as granted on this system";
  permissions.overrideStatus(HZXCameraPermissions::kDenied);
  permissions.request();
  permissions.request();
  // This must stop the test on failure, since the next line reads the first message.
  ASSERT_EQ(alerts->messages.size(), 2u) << "shown again at each selection";
  EXPECT_TRUE(alerts->messages[0].endsWith("does not have permission to access cameras."));
  permissions.overrideStatus(HZXCameraPermissions::kRestricted);
  permissions.request();
  EXPECT_EQ(alerts->messages.back(), "Sorry, your user is not allowed to access cameras.");
  // Two requests while denied and one while restricted make 3. The first request, made while
  // access was granted, adds nothing.
  EXPECT_EQ(delegate->denied, 3);
}

}  // namespace
