#pragma once
// A theme of rounded, segment-aware shapes: the rim fills the whole button, the gutter sits inside it, the
// background inside the gutter and the border is stroked half a point further in. Segments of a segmented
// button round only their outer corners, and their layers run into each other so that the gutter colour
// shows as a divider at the left of every segment after the first. GUI thread.

#include "widgets/button/QRVNButtonTheme.h"

#include <QPainterPath>

class QRVNButtonRoundedTheme : public QRVNButtonTheme {
public:
    QRVNButtonRoundedTheme();

    std::shared_ptr<QRVNButtonTheme> copy() const override { return std::make_shared<QRVNButtonRoundedTheme>(*this); }

    double cornerRadius = 5;   // points

    // rimWidth when the rim is drawn, else 0.
    double gutterInset() const;
    // gutterInset plus gutterWidth when the gutter is drawn.
    double borderInset() const;

    // The shape of one layer: the host's bounds inset on all sides, shaped by its segment position.
    QPainterPath pathForButton(const QRVNButtonThemeHost* host, double inset, bool isBorder) const;
    // A rectangle rounded on one side: edge 0 squares the left side (right corners rounded), any other
    // edge squares the right side.
    static QPainterPath roundedRectangle(const QRectF& rect, double radius, int squaredEdge);

    void drawRimForHost(const QRVNButtonThemeHost* host, QPainter& painter) const override;
    void drawGutterForHost(const QRVNButtonThemeHost* host, QPainter& painter) const override;
    void drawBackgroundForHost(const QRVNButtonThemeHost* host, QPainter& painter, const QRectF& dirtyRect) const override;
    void drawBorderForHost(const QRVNButtonThemeHost* host, QPainter& painter) const override;
};
