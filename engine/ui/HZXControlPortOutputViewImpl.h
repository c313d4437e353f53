#pragma once
// An output port's jack: the socket with a ring in the accent colour, and the caption on a tag of the
// accent colour given at build time. Installed as HZXControlPortOutputView's maker. Main thread.

#include "engine/ui/HZXControlPortView.h"

class HZXControlPortOutputViewImpl : public HZXControlPortView {
public:
    explicit HZXControlPortOutputViewImpl(const HZXControlPortViewOptions& options, QWidget* parent = nullptr);
    void drawOutputRingInRect(QPainter& painter, const QRectF& port);

protected:
    void paintEvent(QPaintEvent* event) override;
};
