#pragma once
// A vector path: an ordered list of elements, each a move-to (one point), a line-to (one point), a cubic
// curve-to (first control point, second control point, end point) or a close-path (no point). Equality
// is element by element: kinds, then the points each kind has, compared exactly (a not-a-number
// coordinate is never equal); close-paths compare by kind. Drawn through toPainterPath(). Plain value;
// the morph shares frames through shared pointers.

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <cstddef>
#include <vector>

enum class QRVNBezierElementKind { MoveTo, LineTo, CurveTo, ClosePath };

struct QRVNBezierElement {
    QRVNBezierElementKind kind = QRVNBezierElementKind::MoveTo;
    std::array<QPointF, 3> points{};   // move and line: [0]; curve: control 1, control 2, end
};

class QRVNBezierPath {
public:
    QRVNBezierPath() = default;

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void curveTo(QPointF end, QPointF control1, QPointF control2);
    void closePath();

    std::size_t elementCount() const { return elements_.size(); }
    bool isEmpty() const { return elements_.empty(); }
    const QRVNBezierElement& elementAt(std::size_t index) const { return elements_.at(index); }
    const std::vector<QRVNBezierElement>& elements() const { return elements_; }

    bool isEqualToBezierPath(const QRVNBezierPath& other) const;
    bool operator==(const QRVNBezierPath& other) const { return isEqualToBezierPath(other); }

    // The same path for QPainter (a close-path closes the current subpath).
    QPainterPath toPainterPath() const;

private:
    std::vector<QRVNBezierElement> elements_;
};
