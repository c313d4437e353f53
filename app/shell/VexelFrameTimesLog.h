// An opt-in record of when frames are handed to the destinations, for measuring a launch from outside:
// with VEXEL_FRAME_TIMES set to a file path, the first frames' times (steady clock, the system's
// monotonic clock, in nanoseconds, one a line) are written to that file once that many have been drawn.
// Nothing is allocated per frame: the times go into a table made at the start.
//
// Threads: made on the main thread; update() on the render queue; the file is written on the main thread.
#pragma once

#include "engine/render/renderer/HZXRendererDestination.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class VexelFrameTimesLog : public HZXRendererDestination {
public:
    // Null unless VEXEL_FRAME_TIMES names a file.
    static std::shared_ptr<VexelFrameTimesLog> fromEnvironment();
    VexelFrameTimesLog(QString path, std::size_t frames);

    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer*) override {}
    void disconnectRenderer(HZXRenderer*) override {}
    bool shouldConfirmQuit() override { return false; }

private:
    static void write(const QString& path, const std::vector<std::int64_t>& times);

    QString path_;
    std::vector<std::int64_t> times_;
    std::atomic<std::size_t> count_{0};
};
