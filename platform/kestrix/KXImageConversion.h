// A KXImage as a QImage on the CPU (the stand-in of the framework's NSImage conversion), read
// synchronously: for still frames and previews, not for every frame (KXPixelReader is for that).
// RGBA8888, top line first. A null image when the picture cannot be read. Render thread with the
// context current.
#pragma once

#include <memory>

#include <QImage>

class KXContext;
class KXImage;

QImage imageWithKXImage(KXContext& context, const std::shared_ptr<KXImage>& image);
