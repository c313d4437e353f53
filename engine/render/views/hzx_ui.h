/* The flat interface of the preview and fullscreen view trees. The host view makes its GL context
 * current (and holds its lock) around every call taking a view, on the thread that draws; only the
 * event sender may be used from any thread. Handles come from _create and go back through _free
 * (free of null does nothing); a null handle anywhere else is a programming error that stops the
 * process with "assertion failed: !<name>.is_null()". Images are rectangle texture names with their
 * size in pixels; sizes are in points with a backing scale factor. */
#ifndef HZX_UI_H
#define HZX_UI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HZXMainPreviewMailbox HZXMainPreviewMailbox;
typedef struct HZXMainPreviewSender HZXMainPreviewSender;
typedef struct HZXMainPreviewInner HZXMainPreviewInner;
typedef struct HZXFullscreenInner HZXFullscreenInner;

/* Main preview. Events: type 0 move, 1 down, 2 up, at (x, y) in the view's points, origin bottom
 * left; any other type stops with "not implemented". At most 200 events wait between two draws;
 * later ones, and events sent once the view is gone, are dropped. Sending never blocks. */
HZXMainPreviewMailbox* hzx_main_preview_view_mailbox_create(void);
HZXMainPreviewSender* hzx_main_preview_view_mailbox_get_sender(HZXMainPreviewMailbox* mailbox);
/* Releases a mailbox that was never handed to hzx_main_preview_view_create. */
void hzx_main_preview_view_mailbox_free(HZXMainPreviewMailbox* mailbox);
/* Takes the mailbox over: the handle must not be used or freed afterwards. */
HZXMainPreviewInner* hzx_main_preview_view_create(HZXMainPreviewMailbox* mailbox);
void hzx_main_preview_view_set_frame_size(HZXMainPreviewInner* view, double width, double height);
void hzx_main_preview_view_set_scale_factor(HZXMainPreviewInner* view, double scale);
void hzx_main_preview_view_set_synth_image(HZXMainPreviewInner* view, uint32_t texture, double width, double height);
void hzx_main_preview_view_set_output_image(HZXMainPreviewInner* view, uint32_t texture, double width, double height);
void hzx_main_preview_view_draw(HZXMainPreviewInner* view);
void hzx_main_preview_view_free(HZXMainPreviewInner* view);
void hzx_main_preview_view_sender_send_event(HZXMainPreviewSender* sender, int32_t type, double x, double y);
void hzx_main_preview_view_sender_free(HZXMainPreviewSender* sender);

/* Fullscreen output. Content scale mode: 0 fit proportionally, 1 stretch (low byte used); any
 * other value stops with "Unsupported scaling mode sent to FullscreenOutputView". */
HZXFullscreenInner* hzx_fullscreen_view_create(HZXFullscreenInner** out);
void hzx_fullscreen_view_set_frame_size(HZXFullscreenInner* view, double width, double height);
void hzx_fullscreen_view_set_scale_factor(HZXFullscreenInner* view, double scale);
void hzx_fullscreen_view_set_image(HZXFullscreenInner* view, uint32_t texture, double width, double height);
void hzx_fullscreen_view_set_content_scale_mode(HZXFullscreenInner* view, uint32_t mode);
void hzx_fullscreen_view_draw(HZXFullscreenInner* view);
void hzx_fullscreen_view_free(HZXFullscreenInner* view);

#ifdef __cplusplus
}
#endif

#endif
