/*
 * Wraps the C++ view trees in heap-allocated handles that C callers can hold. A caller makes a
 * mailbox, takes senders from it, then trades the mailbox for a main preview; the senders queue
 * pointer events for that view. Sizes, images and draws go to the view behind the handle after a
 * null check. The fullscreen view needs no mailbox and is created on its own.
 */
#include "engine/render/views/hzx_ui.h"

#include <string>

#include "engine/core/hzx_feature_flags.h"
#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/views/FullscreenOutputView.h"
#include "engine/render/views/MainPreviewView.h"
#include "engine/render/views/hzx_ui_internal.h"

using hzx_ui::views::fullscreen::FullscreenOutputView;
using hzx_ui::views::main_preview::EventMailbox;
using hzx_ui::views::main_preview::EventRecord;
using hzx_ui::views::main_preview::EventSender;
using hzx_ui::views::main_preview::MainPreviewView;

// The objects behind the handles.
struct HZXMainPreviewMailbox {
  EventMailbox mailbox;
  EventSender sender;
};
struct HZXMainPreviewSender {
  EventSender sender;
};
struct HZXMainPreviewInner {
  MainPreviewView view;
};
struct HZXFullscreenInner {
  FullscreenOutputView view;
};

namespace {

// Returns the handle so that the check fits inside a call expression; name is the caller's
// parameter name, which appears in the message.
template <class T>
T* require(T* handle, const char* name) {
  if (!handle) dorvu::fatal(std::string("assertion failed: !") + name + ".is_null()");
  return handle;
}

}  // namespace

namespace hzx_ui {
// The reference points into the handle's own object, so it ends with hzx_main_preview_view_free.
hzx_ui::views::main_preview::MainPreviewView& main_preview_of(HZXMainPreviewInner* handle) {
  return require(handle, "view")->view;
}
hzx_ui::views::fullscreen::FullscreenOutputView& fullscreen_of(HZXFullscreenInner* handle) {
  return require(handle, "view")->view;
}
}  // namespace hzx_ui

extern "C" {

HZXMainPreviewMailbox* hzx_main_preview_view_mailbox_create(void) {
  auto [mailbox, sender] = EventMailbox::bounded(MainPreviewView::kMailboxCapacity);
  return new HZXMainPreviewMailbox{std::move(mailbox), std::move(sender)};
}

HZXMainPreviewSender* hzx_main_preview_view_mailbox_get_sender(HZXMainPreviewMailbox* mailbox) {
  // Each call allocates a separate sender handle, which the caller releases with
  // hzx_main_preview_view_sender_free; freeing the mailbox does not release it.
  return new HZXMainPreviewSender{require(mailbox, "mailbox")->mailbox.sender()};
}

void hzx_main_preview_view_mailbox_free(HZXMainPreviewMailbox* mailbox) { delete mailbox; }

HZXMainPreviewInner* hzx_main_preview_view_create(HZXMainPreviewMailbox* mailbox) {
  require(mailbox, "mailbox");
  // Both ends are moved out before the delete, so only the emptied shell is destroyed and the
  // channel lives on in the view.
  EventMailbox box = std::move(mailbox->mailbox);
  EventSender sender = std::move(mailbox->sender);
  delete mailbox;
  return new HZXMainPreviewInner{MainPreviewView(std::move(box), std::move(sender), feature_check_preview_ui())};
}

void hzx_main_preview_view_set_frame_size(HZXMainPreviewInner* view, double width, double height) {
  require(view, "view")->view.set_frame_size(width, height);
}

void hzx_main_preview_view_set_scale_factor(HZXMainPreviewInner* view, double scale) {
  require(view, "view")->view.set_scale_factor(scale);
}

void hzx_main_preview_view_set_synth_image(HZXMainPreviewInner* view, uint32_t texture, double width, double height) {
  // The feature flag is asked again with each image, not kept from creation.
  require(view, "view")->view.set_synth_image(texture, width, height, feature_check_preview_ui());
}

void hzx_main_preview_view_set_output_image(HZXMainPreviewInner* view, uint32_t texture, double width, double height) {
  require(view, "view")->view.set_output_image(texture, width, height, feature_check_preview_ui());
}

void hzx_main_preview_view_draw(HZXMainPreviewInner* view) { require(view, "view")->view.draw(); }

void hzx_main_preview_view_free(HZXMainPreviewInner* view) { delete view; }

void hzx_main_preview_view_sender_send_event(HZXMainPreviewSender* sender, int32_t type, double x, double y) {
  require(sender, "sender");
  int64_t code = 0;
  // The public numbering differs from the record's codes: 0, 1, 2 become 2, 0, 1, so a down event
  // of type 1 is sent as code 0.
  switch (type) {
    case 0: code = 2; break;  // move
    case 1: code = 0; break;  // down
    case 2: code = 1; break;  // up
    default: dorvu::fatal("not implemented");
  }
  sender->sender.send_unchecked(EventRecord{code, x, y});
}

void hzx_main_preview_view_sender_free(HZXMainPreviewSender* sender) { delete sender; }

HZXFullscreenInner* hzx_fullscreen_view_create(HZXFullscreenInner** out) {
  auto* view = new HZXFullscreenInner{};
  // The same handle is stored in out, when given, and returned: one object, to be freed once.
  if (out) *out = view;
  return view;
}

void hzx_fullscreen_view_set_frame_size(HZXFullscreenInner* view, double width, double height) {
  require(view, "view")->view.set_frame_size(width, height);
}

void hzx_fullscreen_view_set_scale_factor(HZXFullscreenInner* view, double scale) {
  require(view, "view")->view.set_scale_factor(scale);
}

void hzx_fullscreen_view_set_image(HZXFullscreenInner* view, uint32_t texture, double width, double height) {
  require(view, "view")->view.set_image(texture, width, height);
}

void hzx_fullscreen_view_set_content_scale_mode(HZXFullscreenInner* view, uint32_t mode) {
  // Only the low byte counts: 257 (0x101) becomes 1.
  require(view, "view")->view.set_content_scale_mode(uint8_t(mode & 0xFF));
}

void hzx_fullscreen_view_draw(HZXFullscreenInner* view) { require(view, "view")->view.draw(); }

void hzx_fullscreen_view_free(HZXFullscreenInner* view) { delete view; }

}  // extern "C"
