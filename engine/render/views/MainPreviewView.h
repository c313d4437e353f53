// hzx_ui::views::main_preview::MainPreviewView: the root of the rack window's preview. Without the
// preview controls it shows the synth image stretched over the view; with them (feature preview_ui)
// an output-image view under a control bar with the preview-mode button. Mouse events arrive
// through a bounded mailbox from any thread and reach the views only inside draw. Drawing, images
// and sizes on the thread holding the tree's GL context.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Mailbox.h"
#include "engine/render/canvas/Canvas.h"
#include "engine/render/views/HitTestThenForward.h"
#include "engine/render/views/TopLevelDraw.h"
#include "engine/render/views/View.h"

namespace hzx_ui::views::main_preview {

// One mouse event crossing the mailbox: the event code (0 Down, 1 Up, 2 Move) and the point.
struct EventRecord {
  int64_t code = 2;
  double x = 0, y = 0;
};

using EventMailbox = qrvn_message::Mailbox<EventRecord>;
using EventSender = qrvn_message::MailboxSender<EventRecord>;

class MainPreviewView {
 public:
  static constexpr std::size_t kMailboxCapacity = 200;
  static constexpr double kControlBarHeight = 42;

  // `withControls`: the value of preview_ui at creation.
  MainPreviewView(EventMailbox mailbox, EventSender sender, bool withControls);
  ~MainPreviewView();

  void set_frame_size(double width, double height);
  void set_scale_factor(double scale) { draw_.set_scale(scale); }
  void set_synth_image(uint32_t texture, double width, double height, bool withControls);
  void set_output_image(uint32_t texture, double width, double height, bool withControls);
  void draw();

  const tintra_core::view::SharedView& content() const { return content_; }
  const tintra_core::view::SharedView& control_bar() const { return bar_; }
  const tintra_core::view::SharedView& button() const { return button_; }
  const dorvu::canvas::Canvas& canvas() const { return canvas_; }
  const mesko::behaviors::event::hit_test::HitTestThenForward& hit_test() const { return hitTest_; }

 private:
  void handle_pending_events();

  std::vector<EventRecord> pending_;
  EventMailbox mailbox_;
  EventSender sender_;
  dorvu::canvas::Canvas canvas_;
  tintra_core::view::SharedView content_;
  dorvu::Rect frame_;
  bool needsRedraw_ = true;
  bool needsLayout_ = true;
  tintra_core::view::Children children_;
  tintra_core::view::SharedView bar_;
  tintra_core::view::SharedView button_;
  hzx_ui::behaviors::top_level::Draw draw_;
  mesko::behaviors::event::hit_test::HitTestThenForward hitTest_;
};

}  // namespace hzx_ui::views::main_preview
