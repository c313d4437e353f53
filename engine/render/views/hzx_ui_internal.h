// The view trees behind the flat interface's handles, for the engine's own tests and tools.
#pragma once

#include "engine/render/views/FullscreenOutputView.h"
#include "engine/render/views/MainPreviewView.h"
#include "engine/render/views/hzx_ui.h"

namespace hzx_ui {

views::main_preview::MainPreviewView& main_preview_of(HZXMainPreviewInner* handle);
views::fullscreen::FullscreenOutputView& fullscreen_of(HZXFullscreenInner* handle);

}  // namespace hzx_ui
