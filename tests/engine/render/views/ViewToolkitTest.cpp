// The view toolkit on a recording GL: the half-open hit test, Enter before Leave, stack layout,
// layout only after a change, and the button firing only for a press and release on it.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine/render/canvas/Canvas.h"
#include "engine/render/views/Button.h"
#include "engine/render/views/HitTestThenForward.h"
#include "engine/render/views/ViewStatic.h"
#include "tests/engine/render/canvas/RecordingGL3.h"

namespace {

using dorvu::Rect;
using mesko::event::Event;
using plyptr::shared::SharedPtr;
using tintra_behavior_std::container::list::Direction;
using tintra_behavior_std::container::list::List;
using tintra_behavior::views::view_static::ViewStatic;
using tintra_core::view::SharedView;

// Records the events it gets and how often it was laid out.
class RecordingView : public tintra_core::view::View {
 public:
  // One number serves as both desired width and desired height, so a stack in either direction
  // finds it along its axis. Without it the view states no wish and the stack picks the length.
  explicit RecordingView(std::string name, std::optional<double> width = std::nullopt) : name_(std::move(name)), width_(width) {}
  Rect frame() const override { return frame_; }
  void set_frame(const Rect& frame) override {
    // An equal rectangle is not counted, so layouts tells how often the frame really changed. A
    // NaN in the frame defeats this check, since NaN is unequal even to itself.
    if (frame == frame_) return;
    frame_ = frame;
    ++layouts;
  }
  void update() override { ++updates; }
  void handle_event(const Event& event) override {
    static const char* names[] = {"Down", "Up", "Move", "Enter", "Leave"};
    // The kind's integer value indexes the table, so the table must keep the enum's order. log
    // must point somewhere before the first event arrives.
    log->push_back(name_ + ":" + names[int(event.mouse.kind)]);
  }
  std::optional<double> desired_width() const override { return width_; }
  std::optional<double> desired_height() const override { return width_; }

  // Not owned. view() points it at the fixture's log; the layout tests make their views without it
  // and send them no events.
  std::vector<std::string>* log = nullptr;
  int layouts = 0, updates = 0;

 private:
  std::string name_;
  std::optional<double> width_;
  Rect frame_;
};

class ViewToolkitTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;
  std::shared_ptr<vexel_test::RecordingGL3> gl = std::make_shared<vexel_test::RecordingGL3>();
  // Built from gl, so gl must stay declared above it: members are initialised in declaration
  // order.
  dorvu::canvas::Canvas canvas{SharedPtr<dorvu_gl3::backend::CanvasBackendGL3>::make(
      std::make_shared<qrvn_gl3_stateful::GL3Stateful>(gl))};

  SharedPtr<RecordingView> view(const std::string& name, Rect frame) {
    auto v = SharedPtr<RecordingView>::make(name);
    v.borrow_mut()->log = &log;
    v.borrow_mut()->set_frame(frame);
    return v;
  }
  // The 36 is the length a child gets along the stack when it states none. The children are shared
  // handles, so a test can keep its own and inspect them after the layout.
  SharedPtr<ViewStatic> stack(Direction direction, std::vector<SharedView> children) {
    auto list = std::make_unique<List>(direction, 36.0, std::array<double, 4>{5, 5, 5, 5});
    for (auto& c : children) list->add(c);
    return SharedPtr<ViewStatic>::make(std::move(list), std::make_unique<mesko::behaviors::event::hit_test::HitTestThenForward>());
  }
  // The button's action counts here through the captured fixture pointer, so a button must not
  // outlive its test.
  int fired = 0;
  SharedPtr<mesko::views::button::Button> button(bool enabled = true) {
    return SharedPtr<mesko::views::button::Button>::make(std::nullopt, canvas.create_sprite(), enabled,
                                                         [this](const Event&) { ++fired; });
  }
};

// The children overlap in the square from (5, 5) to (10, 10), where the later one in the list
// wins. (9.99, 4.99) misses "above" only by its y, and x = 15 is already past the right edge of 5
// + 10.
TEST_F(ViewToolkitTest, hitTestIsHalfOpenAndPrefersTheTopmostChild) {
  auto below = view("below", {0, 0, 10, 10});
  auto above = view("above", {5, 5, 10, 10});
  std::vector<SharedView> children{below, above};
  const struct {
    double x, y;
    const char* expected;  // who gets the Move
  } cases[] = {{0, 0, "below"}, {9.99, 4.99, "below"}, {5, 5, "above"}, {14.99, 14.99, "above"}, {15, 10, ""}, {10, 15, ""}, {-0.01, 2, ""}};
  for (const auto& c : cases) {
    // A new hit tester for each point, so that no child is remembered as hovered. With a shared
    // one, the miss at (15, 10) would log a Leave for "above" and look like a hit.
    mesko::behaviors::event::hit_test::HitTestThenForward hit;
    log.clear();
    hit.handle_event(Event::move(c.x, c.y), {0, 0, 100, 100}, &children);
    // A hit logs Enter and then Move, so the last entry names the receiver of the Move. An empty
    // log means that no child was hit.
    const std::string got = log.empty() ? "" : log.back().substr(0, log.back().find(':'));
    EXPECT_EQ(got, c.expected) << "(" << c.x << ", " << c.y << ")";
  }
}

// The children share the edge x = 10, which belongs to b alone because the right edge is
// exclusive.
TEST_F(ViewToolkitTest, movingBetweenChildrenSendsEnterThenLeaveThenTheMove) {
  auto a = view("a", {0, 0, 10, 10});
  auto b = view("b", {10, 0, 10, 10});
  std::vector<SharedView> children{a, b};
  mesko::behaviors::event::hit_test::HitTestThenForward hit;
  hit.handle_event(Event::move(5, 5), {0, 0, 20, 10}, &children);
  // Still over a, so this adds only a second Move and no second Enter.
  hit.handle_event(Event::move(6, 5), {0, 0, 20, 10}, &children);
  hit.handle_event(Event::move(15, 5), {0, 0, 20, 10}, &children);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Enter", "a:Move", "a:Move", "b:Enter", "a:Leave", "b:Move"}));
  log.clear();
  // The owner is now 100 high while the children end at y = 10, so (15, 50) is inside the owner
  // but over neither child.
  hit.handle_event(Event::move(15, 50), {0, 0, 20, 100}, &children);
  EXPECT_EQ(log, (std::vector<std::string>{"b:Leave"})) << "inside the owner over no child: the hovered one leaves";
  log.clear();
  // b has already left, so entering a sends no further Leave. The three events after this one must
  // add nothing to the log.
  hit.handle_event(Event::move(5, 5), {0, 0, 20, 100}, &children);
  hit.handle_event(Event::up(500, 500), {0, 0, 20, 100}, &children);
  hit.handle_event(Event::enter(), {0, 0, 20, 100}, &children);
  hit.handle_event(Event::leave(), {0, 0, 20, 100}, &children);
  EXPECT_EQ(log, (std::vector<std::string>{"a:Enter", "a:Move"}))
      << "a release outside the owner reaches no view unpressed, and Enter or Leave from above is not passed on";
  EXPECT_TRUE(hit.hovered().ptr_eq(a)) << "the hovered child stays remembered";
}

// Along the stack a child gets its desired length or 36; across it, the stack's size less the
// padding on both sides. A desired length across the stack is ignored: "fixed" asks for 20 but is
// 42 - 10 = 32 high.
TEST_F(ViewToolkitTest, stackLayoutPlacesChildrenWithPaddingAndDesiredLengths) {
  auto fixed = SharedPtr<RecordingView>::make("fixed", 20.0);
  auto free1 = SharedPtr<RecordingView>::make("free");
  auto horizontal = stack(Direction::Horizontal, {free1, fixed});
  horizontal.borrow_mut()->set_frame({0, 0, 400, 42});
  // Frames are read only after set_frame and then update have both run, the same order as in a
  // drawn frame.
  horizontal.borrow_mut()->update();
  EXPECT_EQ(free1.borrow()->frame(), (Rect{5, 5, 36, 32}));
  // x = 5 padding + 36 for the first child + 5 between them = 46.
  EXPECT_EQ(fixed.borrow()->frame(), (Rect{46, 5, 20, 32}));

  auto a = SharedPtr<RecordingView>::make("a");
  auto b = SharedPtr<RecordingView>::make("b", 10.0);
  auto vertical = stack(Direction::Vertical, {a, b});
  vertical.borrow_mut()->set_frame({100, 200, 50, 300});
  vertical.borrow_mut()->update();
  EXPECT_EQ(a.borrow()->frame(), (Rect{105, 205, 40, 36}));
  // y = 205 + 36 + 5 = 246. The width is 50 - 10 = 40, although b asks for 10.
  EXPECT_EQ(b.borrow()->frame(), (Rect{105, 246, 40, 10}));
}

// Updates reach the child on each pass, but its frame is set anew only when the stack's own frame
// has changed.
TEST_F(ViewToolkitTest, theSameFrameEveryDrawLaysOutOnlyOnce) {
  auto child = SharedPtr<RecordingView>::make("child");
  auto bar = stack(Direction::Horizontal, {child});
  for (int frame = 0; frame < 5; ++frame) {
    bar.borrow_mut()->set_frame({0, 0, 400, 42});
    bar.borrow_mut()->update();
  }
  EXPECT_EQ(child.borrow()->layouts, 1);
  EXPECT_EQ(child.borrow()->updates, 5);
  // The child's height is derived from the NaN and is NaN too, so neither the stack nor the child
  // can see the second frame as equal to the first. That makes 1 + 2 = 3 layouts.
  bar.borrow_mut()->set_frame({0, 0, 400, std::nan("")});
  bar.borrow_mut()->update();
  bar.borrow_mut()->set_frame({0, 0, 400, std::nan("")});
  bar.borrow_mut()->update();
  EXPECT_EQ(child.borrow()->layouts, 3) << "a rectangle holding a NaN always counts as changed";
}

TEST_F(ViewToolkitTest, buttonFiresOnlyForAPressAndReleaseOnIt) {
  struct Gesture {
    const char* what;
    std::vector<Event> events;
    int fires;
  };
  // The bar is 400 x 42 with the button at (5, 5, 36, 32); (100, 20) is bar but not button.
  const Gesture gestures[] = {
      {"press and release inside", {Event::move(10, 10), Event::down(10, 10), Event::up(12, 12)}, 1},
      {"press outside, release inside", {Event::move(100, 20), Event::down(100, 20), Event::move(10, 10), Event::up(10, 10)}, 0},
      {"press inside, release outside", {Event::move(10, 10), Event::down(10, 10), Event::move(100, 20), Event::up(100, 20)}, 0},
      {"press inside, release outside the bar, then a press elsewhere released inside",
       {Event::move(10, 10), Event::down(10, 10), Event::up(10, 300), Event::move(100, 20), Event::down(100, 20),
        Event::move(10, 10), Event::up(10, 10)},
       0},
      {"press inside, leave and come back, release inside",
       {Event::move(10, 10), Event::down(10, 10), Event::move(100, 20), Event::move(10, 10), Event::up(10, 10)}, 1},
  };
  // Each gesture gets its own button and stack and a zeroed count, so a hover or press from one
  // cannot change the result of the next.
  for (const auto& g : gestures) {
    fired = 0;
    auto b = button();
    auto bar = stack(Direction::Horizontal, {b});
    bar.borrow_mut()->set_frame({0, 0, 400, 42});
    // Must come before the events: the hit test goes by the children's frames, and the button has
    // none until the stack is laid out.
    bar.borrow_mut()->update();
    // In the fourth gesture the release at y = 300 is below the 42-high bar and must still end the
    // press. If the press survived it, the last release at (10, 10) would fire.
    for (const Event& e : g.events) bar.borrow_mut()->handle_event(e);
    EXPECT_EQ(fired, g.fires) << g.what;
    EXPECT_FALSE(b.borrow()->is_pressed()) << g.what << ": no press is left behind";
  }
}

TEST_F(ViewToolkitTest, buttonShadesForHoverAndPressAndKeepsHoverWhenTheStackIsLeftFromAbove) {
  auto b = button();
  auto bar = stack(Direction::Horizontal, {b});
  bar.borrow_mut()->set_frame({0, 0, 400, 42});
  bar.borrow_mut()->update();
  bar.borrow_mut()->handle_event(Event::move(10, 10));
  bar.borrow_mut()->handle_event(Event::down(10, 10));
  bar.borrow_mut()->update();
  // The last four-float uniform set carries the button's shade in its first component: 0.7 while
  // pressed, 0.6 while only hovered.
  EXPECT_FLOAT_EQ(gl->uniform4f.back()[0], 0.7f);
  EXPECT_EQ(b.borrow()->sprite()->rect(), (Rect{5, 5, 36, 32}));
  bar.borrow_mut()->handle_event(Event::up(10, 10));
  bar.borrow_mut()->handle_event(Event::leave());
  bar.borrow_mut()->update();
  EXPECT_TRUE(b.borrow()->is_hovered()) << "a Leave reaching the stack is not passed on";
  EXPECT_FLOAT_EQ(gl->uniform4f.back()[0], 0.6f);
  // Still inside the bar but over no child, so the stack itself sends the button its Leave, and
  // the hover ends.
  bar.borrow_mut()->handle_event(Event::move(100, 20));
  EXPECT_FALSE(b.borrow()->is_hovered());
}

TEST_F(ViewToolkitTest, aDisabledButtonIgnoresEverything) {
  auto b = button(false);
  b.borrow_mut()->set_frame({0, 0, 10, 10});
  // Sent straight to the button, with no stack to filter them. On an enabled button this sequence
  // would hover it and fire once.
  for (const Event& e : {Event::enter(), Event::down(1, 1), Event::up(1, 1)}) b.borrow_mut()->handle_event(e);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(b.borrow()->is_hovered());
}

// The action runs while handle_event still holds the button's mutable borrow, so borrowing the
// same button again inside it must stop the program.
TEST(ViewToolkitDeathTest, anActionUpdatingItsOwnButtonStops) {
  auto gl = std::make_shared<vexel_test::RecordingGL3>();
  dorvu::canvas::Canvas canvas{SharedPtr<dorvu_gl3::backend::CanvasBackendGL3>::make(
      std::make_shared<qrvn_gl3_stateful::GL3Stateful>(gl))};
  // The action needs a handle to a button that does not exist yet, so it captures this box, which
  // is filled once the button is made.
  auto self = std::make_shared<SharedView>();
  auto b = SharedPtr<mesko::views::button::Button>::make(std::nullopt, canvas.create_sprite(), true,
                                                         [self](const Event&) { self->borrow_mut()->update(); });
  *self = b;
  b.borrow_mut()->set_frame({0, 0, 10, 10});
  b.borrow_mut()->handle_event(Event::down(1, 1));
  // The release runs in gtest's child process. Here in the parent the button stays pressed and its
  // action never runs.
  EXPECT_DEATH(b.borrow_mut()->handle_event(Event::up(1, 1)), "already borrowed");
  // Breaks an ownership cycle: the button owns the action, the action owns the box and the box
  // holds the button. Without this the button would never be freed.
  self->reset();
}

}  // namespace
