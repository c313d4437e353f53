#pragma once
// Draws one patch cable on the overlay: a thick cable between two round plugs, sagging below its ends by
// an amount set by their distance and by a hang base drawn at random (40 to 70) once per cable. The cable
// object places the view (its frame covers only the ends, the hang and a 12-point margin) and hands it
// the ends in the view's own coordinates, its colour and its dimming; the view repaints only when one of
// them really changes. With cable colouring 2 each view picks its own random colour when made. Takes
// no mouse events. Main thread.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <optional>

class HZXCableView : public QWidget {
public:
    explicit HZXCableView(QWidget* parent = nullptr);

    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);
    const std::optional<QColor>& color() const { return color_; }
    void setColor(const std::optional<QColor>& color);
    double hangDistanceBase() const { return hangDistanceBase_; }
    void setHangDistanceBase(double base) { hangDistanceBase_ = base; }
    QPointF sourcePos() const { return sourcePos_; }
    QPointF destPos() const { return destPos_; }
    void setSourcePosAndDestPos(QPointF source, QPointF dest);
    QLineF line() const { return QLineF(sourcePos_, destPos_); }

    // Geometry of the curve for a line (y down).
    double hangLengthFor(const QLineF& line) const;
    QPointF centerPoint(const QLineF& line) const;
    QPointF controlPointCenterStart(const QLineF& line) const;
    QPointF controlPointCenterEnd(const QLineF& line) const;
    QPainterPath cablePath(const QLineF& line) const;
    // 1, or 0.6 when dimmed.
    double cableBodyAlpha() const { return dimmed_ ? 0.6 : 1.0; }
    double cableBodyWidth() const { return dimmed_ ? 9.0 : 10.0; }
    // The colour the cable's core is stroked in: its own (grey without one), alpha lowered by 1 - body alpha.
    QColor cableCoreColor() const;

    // Repaints so far (a test sees that nothing unchanged repaints), and how often the cable was drawn:
    // it is drawn once per change into an image that repaints of the views beneath it only copy from.
    int paintCount() const { return paintCount_; }
    int drawCount() const { return drawCount_; }

    // The colour of colouring mode 2, from three 32-bit random numbers.
    static QColor randomCableColor(unsigned r1, unsigned r2, unsigned r3);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    void drawCable(QPainter& painter) const;
    void drawCapAtPoint(QPainter& painter, QPointF point) const;
    void drawCableFromStartPointToEndPoint(QPainter& painter, QPointF start, QPointF end) const;

    bool dimmed_ = true;
    std::optional<QColor> color_;
    double hangDistanceBase_ = 55;
    QPointF sourcePos_;
    QPointF destPos_;
    int paintCount_ = 0;
    int drawCount_ = 0;
    QImage drawn_;
    bool drawnValid_ = false;
};

// The vector between the curve's two end handles.
QPointF HZXCableViewControlPointsVector(double hangBase, const QLineF& line);
