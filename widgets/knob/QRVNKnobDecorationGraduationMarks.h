#pragma once
// Graduation marks around a knob: divisions + 1 short ticks over the dial's sweep of one turn, from
// radius + 2.5 to radius + 5 points from the centre, stroked 1 point wide with round caps. They do not move
// with the dial: drawn once into a cache image of the knob's size, then reused; the cache is kept until its
// owner clears it (setCache(nullptr)), whatever changes meanwhile, and a new pixel ratio draws it again
// from the knob's properties of then. Held by the knob through a shared pointer. GUI thread.

#include "widgets/imageset/QRVNImageSetImage.h"
#include "widgets/knob/QRVNKnobDecoration.h"

#include <QColor>

#include <cstdint>
#include <memory>

class QRVNKnobDecorationGraduationMarks : public QRVNKnobDecoration,
                                          public std::enable_shared_from_this<QRVNKnobDecorationGraduationMarks> {
public:
    QRVNKnobDecorationGraduationMarks() = default;
    static std::shared_ptr<QRVNKnobDecorationGraduationMarks> decoration();

    // 14 unless set; 0 draws nothing.
    std::uint8_t divisions() const { return divisions_; }
    void setDivisions(std::uint8_t divisions) { divisions_ = divisions; }
    // Black unless set.
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    const std::shared_ptr<QRVNImageSetImage>& cache() const { return cache_; }
    void setCache(std::shared_ptr<QRVNImageSetImage> cache) { cache_ = std::move(cache); }

    // The angle is ignored: the marks stay where they are.
    void drawForKnob(QRVNKnob* knob, QPainter& painter, double dialRadians) override;

private:
    std::uint8_t divisions_ = 14;
    QColor color_ = Qt::black;
    std::shared_ptr<QRVNImageSetImage> cache_;
};
