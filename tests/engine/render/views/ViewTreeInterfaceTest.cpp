// The preview and fullscreen view trees through their flat interface, on a recording GL: the mailbox
// bound and drop, event codes, misuse stopping with its messages, fit geometry, the overlay's
// rectangles, layout and viewport only after changes, and nothing allocated per steady frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/hzx_feature_flags.h"
#include "engine/render/views/MainPreviewView.h"
#include "engine/render/views/OutputImageView.h"
#include "engine/render/views/ViewTreeGL.h"
#include "engine/render/views/hzx_ui.h"
#include "engine/render/views/hzx_ui_internal.h"
#include "tests/engine/render/canvas/RecordingGL3.h"

namespace {
// Counts for the whole process and from any thread. Relaxed order is enough, because only the
// difference between two readings is used and no other data depends on it.
std::atomic<long> allocations{0};
}  // namespace

// Replaces the global allocator for the whole test program. The default array form calls this one
// and is counted too; direct malloc calls are not.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms must be replaced along with new, since the memory comes from malloc and has to
// go back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using dorvu::Rect;
using hzx_opengl::GLint;
using hzx_opengl::GLuint;

class ViewTreeInterfaceTest : public ::testing::Test {
 protected:
  std::shared_ptr<vexel_test::RecordingGL3> gl = std::make_shared<vexel_test::RecordingGL3>();

  void SetUp() override {
    // The recorder grows with each recorded call. Room is set aside here so that its own growth
    // does not count as an allocation in steadyFramesAllocateNothing.
    gl->draws.reserve(100000);
    gl->viewports.reserve(1000);
    gl->uniform4f.reserve(100000);
    auto shared = gl;
    // Must be set before a tree is created. Each tree gets this same recorder, so two trees in one
    // test record into the same lists.
    hzx_ui::set_tree_gl_maker([shared] { return shared; });
    // Controls are off unless a test turns them on, which it must do before creating its view: the
    // kind of content is settled at creation.
    feature_set_preview_ui(0);
  }
  void TearDown() override {
    // The maker and the flag are global and would carry over into the next test. Clearing the
    // maker also lets go of its reference to the recorder.
    hzx_ui::set_tree_gl_maker({});
    feature_set_preview_ui(0);
  }
  // The vertex data written last (the texture sprite's, in these trees).
  std::vector<float> lastImageVertices() const {
    // Searches from the newest write back for 16 floats: four corners with x, y and a texture
    // position each. Writes of other sizes belong to other sprites.
    for (auto it = gl->bufferData.rbegin(); it != gl->bufferData.rend(); ++it) {
      if (it->second.size() == 16) return it->second;
    }
    // With no such write, the empty result fails the size check in expectFloats instead of being
    // read out of range.
    return {};
  }
  GLuint lastDrawnTexture() const { return gl->draws.empty() ? 0 : gl->draws.back().texture; }

  HZXMainPreviewInner* preview(HZXMainPreviewSender** sender) {
    // The sender is taken while the test still has the mailbox, which then goes to the view.
    // Callers later free the view and the sender, but not the mailbox.
    HZXMainPreviewMailbox* mailbox = hzx_main_preview_view_mailbox_create();
    *sender = hzx_main_preview_view_mailbox_get_sender(mailbox);
    return hzx_main_preview_view_create(mailbox);
  }
};

void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
  // Stops before the loop could read past the shorter vector. It leaves only this helper, so the
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "float " << i;
}

TEST_F(ViewTreeInterfaceTest, fullscreenFitsAndStretchesTheImage) {
  HZXFullscreenInner* handle = nullptr;
  HZXFullscreenInner* view = hzx_fullscreen_view_create(&handle);
  // The new view is both returned and written through the pointer argument; a null argument is
  // accepted as well.
  EXPECT_EQ(view, handle);
  hzx_fullscreen_view_set_image(view, 21, 640, 480);
  hzx_fullscreen_view_set_frame_size(view, 1920, 1080);
  hzx_fullscreen_view_set_scale_factor(view, 1);
  hzx_fullscreen_view_set_content_scale_mode(view, 0);
  // Mode 0 takes the smaller of 1920 / 640 = 3 and 1080 / 480 = 2.25, hence the width of 640 *
  // 2.25 = 1440. The left edge is then -1 + 2 * 240 / 1920 = -0.75.
  hzx_fullscreen_view_draw(view);
  // 1440 x 1080 centred: 240-point bars, clip x -0.75..0.75
  expectFloats(lastImageVertices(), {-0.75f, -1, 0, 0, 0.75f, -1, 640, 0, -0.75f, 1, 0, 480, 0.75f, 1, 640, 480});
  EXPECT_EQ(lastDrawnTexture(), 21u);
  EXPECT_EQ(gl->viewports.back(), (std::vector<GLint>{0, 0, 1920, 1080}));

  const int writes = gl->calls["BufferData"];
  hzx_fullscreen_view_set_content_scale_mode(view, 0x100);  // low byte 0: the current mode
  hzx_fullscreen_view_draw(view);
  EXPECT_EQ(gl->calls["BufferData"], writes) << "the current mode again does not touch the sprite";
  // Mode 1 ignores the aspect ratio: the corners go to the full -1..1 while the texture positions
  // stay the same.
  hzx_fullscreen_view_set_content_scale_mode(view, 1);
  hzx_fullscreen_view_draw(view);
  expectFloats(lastImageVertices(), {-1, -1, 0, 0, 1, -1, 640, 0, -1, 1, 0, 480, 1, 1, 640, 480});
  hzx_fullscreen_view_free(view);
  hzx_fullscreen_view_free(nullptr);
  // Compares deleted arrays with GenVertexArrays calls, which matches as long as each call makes
  // one array.
  EXPECT_EQ(gl->deletedVertexArrays.size(), std::size_t(gl->calls["GenVertexArrays"])) << "the tree's GL objects go with it";
}

TEST_F(ViewTreeInterfaceTest, sizesAndScaleReachGlOnlyWhenTheyChange) {
  HZXFullscreenInner* view = hzx_fullscreen_view_create(nullptr);
  hzx_fullscreen_view_set_image(view, 3, 100, 100);
  // Counted from here, so that viewport calls made while the tree was set up do not matter. Three
  // frames with equal values may add only one.
  const std::size_t start = gl->viewports.size();
  for (int frame = 0; frame < 3; ++frame) {
    hzx_fullscreen_view_set_frame_size(view, 800, 600);
    hzx_fullscreen_view_set_scale_factor(view, 1);
    hzx_fullscreen_view_draw(view);
  }
  EXPECT_EQ(gl->viewports.size(), start + 1);
  const int writes = gl->calls["BufferData"];
  hzx_fullscreen_view_set_scale_factor(view, 2);
  hzx_fullscreen_view_draw(view);
  // The viewport is in pixels, points times scale: 800 * 2 by 600 * 2.
  EXPECT_EQ(gl->viewports.back(), (std::vector<GLint>{0, 0, 1600, 1200}));
  EXPECT_EQ(gl->calls["BufferData"], writes) << "vertex data is in points: a new scale leaves it";
  hzx_fullscreen_view_set_frame_size(view, 400, 600);
  hzx_fullscreen_view_draw(view);
  // The scale of 2 is kept from before, so 400 x 600 points give 800 x 1200 pixels.
  EXPECT_EQ(gl->viewports.back(), (std::vector<GLint>{0, 0, 800, 1200}));
  EXPECT_EQ(gl->calls["BufferData"], writes + 1) << "a resize rebuilds the texture sprite";
  hzx_fullscreen_view_free(view);
}

TEST_F(ViewTreeInterfaceTest, previewStretchesTheSynthImageAndIgnoresTheOutputImageWithoutControls) {
  HZXMainPreviewSender* sender = nullptr;
  HZXMainPreviewInner* view = preview(&sender);
  hzx_main_preview_view_set_frame_size(view, 400, 300);
  hzx_main_preview_view_set_scale_factor(view, 1);
  hzx_main_preview_view_draw(view);
  ASSERT_FALSE(gl->draws.empty());
  EXPECT_EQ(gl->uniform4f.back(), (std::vector<float>{0, 0, 0, 1})) << "before an image: opaque black";
  hzx_main_preview_view_set_synth_image(view, 8, 1280, 720);
  // Accepted but without effect while controls are off: the next draw still uses texture 8.
  hzx_main_preview_view_set_output_image(view, 9, 640, 480);
  hzx_main_preview_view_draw(view);
  EXPECT_EQ(lastDrawnTexture(), 8u);
  // A 16:9 image in a 4:3 view with no bars: it is stretched over the full clip range. Texture
  // positions are in image pixels.
  expectFloats(lastImageVertices(), {-1, -1, 0, 0, 1, -1, 1280, 0, -1, 1, 0, 720, 1, 1, 1280, 720});
  hzx_main_preview_view_free(view);
  // The sender has its own lifetime and stays usable after the view is freed, until it is freed
  // itself.
  hzx_main_preview_view_sender_send_event(sender, 1, 1, 1);  // the receiver is gone: dropped
  hzx_main_preview_view_sender_free(sender);
  hzx_main_preview_view_sender_free(nullptr);
}

TEST_F(ViewTreeInterfaceTest, withControlsTheButtonTogglesBetweenSynthAndOutputImage) {
  feature_set_preview_ui(1);
  HZXMainPreviewSender* sender = nullptr;
  HZXMainPreviewInner* view = preview(&sender);
  auto* root = &hzx_ui::main_preview_of(view);
  hzx_main_preview_view_set_synth_image(view, 8, 1280, 720);
  hzx_main_preview_view_set_output_image(view, 9, 1280, 720);
  hzx_main_preview_view_set_frame_size(view, 400, 300);
  // Lays the tree out before any event is sent. Events are handled ahead of layout, so the button
  // needs its frame from an earlier draw.
  hzx_main_preview_view_draw(view);
  EXPECT_EQ(root->button().borrow()->frame(), (Rect{5, 5, 36, 32}));
  auto image = root->content().downcast<hzx_ui::views::main_preview::output_image::OutputImageView>();
  EXPECT_EQ(image.borrow()->mode(), 0);
  // press on the content and release on the button: no toggle; then a click on the button: one
  for (auto [type, x, y] : {std::tuple{0, 200.0, 200.0}, {1, 200.0, 200.0}, {0, 10.0, 10.0}, {2, 10.0, 10.0}}) {
    // Codes are 0 for move, 1 for down and 2 for up. The events only queue here; the next draw
    // delivers them in order.
    hzx_main_preview_view_sender_send_event(sender, type, x, y);
  }
  hzx_main_preview_view_draw(view);
  EXPECT_EQ(image.borrow()->mode(), 0);
  hzx_main_preview_view_sender_send_event(sender, 1, 10, 10);
  hzx_main_preview_view_sender_send_event(sender, 2, 11, 11);
  // Down at (10, 10) and up at (11, 11) both lie on the button, so this is one click and the mode
  // goes from 0 to 1.
  hzx_main_preview_view_draw(view);
  EXPECT_EQ(image.borrow()->mode(), 1);
  hzx_main_preview_view_free(view);
  hzx_main_preview_view_sender_free(sender);
}

TEST_F(ViewTreeInterfaceTest, eventsWaitForTheFirstDrawAndTheMailboxHoldsTwoHundred) {
  feature_set_preview_ui(1);
  // Made by hand instead of through preview(), so that events can be sent while there is no view
  // yet.
  HZXMainPreviewMailbox* mailbox = hzx_main_preview_view_mailbox_create();
  HZXMainPreviewSender* sender = hzx_main_preview_view_mailbox_get_sender(mailbox);
  // Sent before the tree exists: one move, then 100 clicks; the 200th event is the 100th click's down.
  hzx_main_preview_view_sender_send_event(sender, 0, 10, 10);
  for (int i = 0; i < 100; ++i) {
    hzx_main_preview_view_sender_send_event(sender, 1, 10, 10);
    hzx_main_preview_view_sender_send_event(sender, 2, 10, 10);
  }
  HZXMainPreviewInner* view = hzx_main_preview_view_create(mailbox);
  auto* root = &hzx_ui::main_preview_of(view);
  hzx_main_preview_view_set_frame_size(view, 400, 300);
  // This draw also empties the mailbox. If the 200 old events stayed in it, the next round would
  // find no room and the mode could not change.
  hzx_main_preview_view_draw(view);  // events go before layout: the button has no frame yet
  auto image = root->content().downcast<hzx_ui::views::main_preview::output_image::OutputImageView>();
  EXPECT_EQ(image.borrow()->mode(), 0) << "before layout no view is under the pointer";

  // One move and 100 clicks make 201 events for 200 places. The newest is dropped, which is the
  // release of the 100th click, so that click never completes.
  hzx_main_preview_view_sender_send_event(sender, 0, 10, 10);
  for (int i = 0; i < 100; ++i) {
    hzx_main_preview_view_sender_send_event(sender, 1, 10, 10);
    hzx_main_preview_view_sender_send_event(sender, 2, 10, 10);
  }
  hzx_main_preview_view_draw(view);
  // Each click flips the mode: 99 flips from 0 end at 1, while 100 would have ended at 0 again.
  EXPECT_EQ(image.borrow()->mode(), 1) << "99 clicks got through (odd), not 100: the surplus was dropped";
  hzx_main_preview_view_free(view);
  hzx_main_preview_view_sender_free(sender);
}

TEST_F(ViewTreeInterfaceTest, overlayDimsWhatTheOutputImageDoesNotCover) {
  feature_set_preview_ui(1);
  dorvu::canvas::Canvas canvas{plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3>::make(
      std::make_shared<qrvn_gl3_stateful::GL3Stateful>(gl))};
  hzx_ui::views::main_preview::output_image::OutputImageView view(canvas);
  // The overlay keeps four items throughout. Those not needed have an empty frame, so the lists
  // compared below always hold four rectangles.
  auto frames = [&] {
    std::vector<Rect> out;
    for (const auto& item : view.overlay().items()) out.push_back(item.borrow()->frame());
    return out;
  };
  view.set_frame({0, 0, 400, 300});
  view.set_synth_image({8, 1280, 720});
  view.update();
  EXPECT_EQ(frames(), (std::vector<Rect>{{0, 0, 400, 300}, {}, {}, {}})) << "only a synth image: all dimmed";
  view.set_output_image({9, 640, 480});
  view.update();
  // The synth image fits 400 x 300 at 400 x 225 with its bottom at y = 37.5. The output image fits
  // inside that at 225 / 480, giving 640 * 0.46875 = 300 wide and (400 - 300) / 2 = 50 from the
  // left.
  EXPECT_EQ(view.highlight(), (Rect{50, 37.5, 300, 225}));
  // The order is top, right, bottom, left, with y pointing up. Top and bottom take the full width
  // and the sides only the highlight's height, so no area is dimmed twice.
  EXPECT_EQ(frames(), (std::vector<Rect>{{0, 262.5, 400, 37.5}, {350, 37.5, 50, 225}, {0, 0, 400, 37.5}, {0, 37.5, 50, 225}}));
  view.set_output_image({9, 1280, 720});
  view.update();
  // The highlight now spans the full width, so both side strips vanish. The remaining strips move
  // to the front and the empty frames follow.
  EXPECT_EQ(frames(), (std::vector<Rect>{{0, 262.5, 400, 37.5}, {0, 0, 400, 37.5}, {}, {}}))
      << "the same aspect ratio: only the letterbox bars";
}

TEST_F(ViewTreeInterfaceTest, dimRectanglesForHighlightsThatDoNotFit) {
  using Overlay = hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container::Container;
  const Rect o{0, 0, 100, 100};
  const struct {
    Rect highlight;
    std::vector<Rect> expected;
  } cases[] = {
      {{0, 0, 0, 50}, {o}},                  // empty
      {{100, 0, 20, 20}, {o}},               // touching the right edge only
      {{0, 0, 100, 100}, {}},                // covers it all
      {{-10, 50, 200, 100}, {{0, 0, 100, 50}}},  // wider and above: only below is dimmed
  };
  // The highlight is cut to the outer rectangle first. In the last case 50..150 becomes 50..100 in
  // y and the width is covered, which leaves only 0..50 at the bottom.
  for (const auto& c : cases) EXPECT_EQ(Overlay::dim_rectangles(o, c.highlight), c.expected);
}

TEST_F(ViewTreeInterfaceTest, steadyFramesAllocateNothing) {
  feature_set_preview_ui(1);
  HZXMainPreviewSender* sender = nullptr;
  HZXMainPreviewInner* view = preview(&sender);
  HZXFullscreenInner* fullscreen = hzx_fullscreen_view_create(nullptr);
  // One frame as a host would drive it: all values are set again though only the textures differ,
  // and one event passes through the mailbox.
  auto frame = [&](int i) {
    const uint32_t texture = 30 + uint32_t(i % 3);  // a pool cycling through three textures
    hzx_main_preview_view_set_synth_image(view, texture, 1280, 720);
    hzx_main_preview_view_set_output_image(view, texture + 10, 1920, 1080);
    hzx_main_preview_view_set_frame_size(view, 640, 360);
    hzx_main_preview_view_set_scale_factor(view, 1);
    hzx_main_preview_view_sender_send_event(sender, 0, 100, 100);
    hzx_main_preview_view_draw(view);
    hzx_fullscreen_view_set_image(fullscreen, texture + 10, 1920, 1080);
    hzx_fullscreen_view_set_frame_size(fullscreen, 1920, 1080);
    hzx_fullscreen_view_set_scale_factor(fullscreen, 1);
    hzx_fullscreen_view_set_content_scale_mode(fullscreen, 0);
    hzx_fullscreen_view_draw(fullscreen);
  };
  // Warm-up: one-time allocations happen here, and each of the three textures has been seen
  // several times before counting starts.
  for (int i = 0; i < 10; ++i) frame(i);
  const long before = allocations.load();
  for (int i = 0; i < 300; ++i) frame(i);
  // Both trees, the mailbox and the recorder are covered by this count, and so is any other thread
  // that allocates in the meantime.
  EXPECT_EQ(allocations.load() - before, 0);
  hzx_fullscreen_view_free(fullscreen);
  hzx_main_preview_view_free(view);
  hzx_main_preview_view_sender_free(sender);
}

using ViewTreeInterfaceDeathTest = ViewTreeInterfaceTest;

// Each EXPECT_DEATH statement runs in its own child process, so a stopped call leaves the fixture
// intact for the next one. The patterns are regular expressions, hence the escaped parentheses.
TEST_F(ViewTreeInterfaceDeathTest, misuseStopsWithItsMessage) {
  EXPECT_DEATH(hzx_main_preview_view_mailbox_get_sender(nullptr), "assertion failed: !mailbox.is_null\\(\\)");
  EXPECT_DEATH(hzx_main_preview_view_create(nullptr), "assertion failed: !mailbox.is_null\\(\\)");
  EXPECT_DEATH(hzx_main_preview_view_draw(nullptr), "assertion failed: !view.is_null\\(\\)");
  EXPECT_DEATH(hzx_main_preview_view_set_frame_size(nullptr, 1, 1), "assertion failed: !view.is_null\\(\\)");
  EXPECT_DEATH(hzx_main_preview_view_sender_send_event(nullptr, 0, 0, 0), "assertion failed: !sender.is_null\\(\\)");
  EXPECT_DEATH(hzx_fullscreen_view_draw(nullptr), "assertion failed: !view.is_null\\(\\)");
  EXPECT_DEATH(hzx_fullscreen_view_set_image(nullptr, 1, 1, 1), "assertion failed: !view.is_null\\(\\)");
  EXPECT_DEATH(
      {
        HZXMainPreviewMailbox* mailbox = hzx_main_preview_view_mailbox_create();
        hzx_main_preview_view_sender_send_event(hzx_main_preview_view_mailbox_get_sender(mailbox), 3, 0, 0);
      },
      "not implemented");
  // The modes used elsewhere are 0 and 1; 2 is the first value past them and must stop instead of
  // falling back to one of them.
  EXPECT_DEATH(hzx_fullscreen_view_set_content_scale_mode(hzx_fullscreen_view_create(nullptr), 2),
               "Unsupported scaling mode sent to FullscreenOutputView");
  EXPECT_DEATH(
      {
        HZXMainPreviewMailbox* mailbox = hzx_main_preview_view_mailbox_create();
        HZXMainPreviewInner* view = hzx_main_preview_view_create(mailbox);
        feature_set_preview_ui(1);  // changed after start-up: the content is of the other kind
        hzx_main_preview_view_set_synth_image(view, 1, 1, 1);
      },
      "not an output-image view");
}

}  // namespace
