#pragma once
// The look of the video modules' source pickers: the engine's base button theme with the image right of
// the title, the content left-aligned, the system font at 14 points and padding 8 (top and bottom) and
// 10 (left and right). A new copy on every call. Main thread.
#include <memory>

class QRVNButtonTheme;

std::shared_ptr<QRVNButtonTheme> VexelVideoSourcePickerTheme();
