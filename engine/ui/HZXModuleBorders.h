#pragma once
// The bevelled one-point border and the dark gutter line of a module panel. The gutter runs along the
// bottom and right edges by default; inside it the border, in the panel colour a little lighter along the
// top and a little darker along the bottom. Corner radii shorten the lines at the corners; each edge can
// be switched off. Lines are one point thick and end before their far end point. Drawn from a view's
// paintEvent in its own (top-left origin) coordinates. Main thread.

#include "engine/ui/HZXCornerRadii.h"
#include "engine/ui/HZXEdgeBools.h"
#include "foundation/utils/QRVNEdgeInsets.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

class HZXModuleBorders {
public:
    // Radii 0; border colour the theme's panel background lightened by 0.04 (no colour without one);
    // lightnesses top 0.02, bottom -0.02; every border edge on; gutter on the bottom and right; gutter
    // colour white 0.01.
    HZXModuleBorders();

    HZXCornerRadii cornerRadii;
    QColor borderColor;
    QRVNEdgeInsets borderLightnesses;
    HZXEdgeBools borderEdgesToDraw;
    HZXEdgeBools gutterEdgesToDraw;
    QColor gutterColor;

    // Paints the gutter over the full rect, then the border inside the edges whose gutter is on.
    void drawBordersInRect(QPainter& painter, const QRectF& rect, const QWidget* view = nullptr) const;
    // Switch one edge in both the border and the gutter.
    void setShouldDrawBorderAndGutterBottom(bool draw);
    void setShouldDrawBorderAndGutterLeft(bool draw);
    void setShouldDrawBorderAndGutterRight(bool draw);
};

// One pass of lines: left, right, bottom, top, each in the colour lightened by its edge's amount. Views
// here all have a top-left origin; `flipped` false gives the same picture (the mirror of the bottom-left
// case), so the flag only says what the caller has.
void HZXModuleBordersDrawBorders(QPainter& painter, const QColor& color, HZXEdgeBools edges, bool flipped,
                                 const QRectF& rect, const QRVNEdgeInsets& lightnesses, HZXCornerRadii radii);
// The painter's fill: the colour itself when the amount is exactly 0, else the colour lightened by it.
void HZXModuleBordersSetColorOrLighten(QPainter& painter, const QColor& color, double amount);
// Fills one line in the painter's fill: a horizontal line dx by 1, any other dx + 1 by dy.
void HZXModuleBordersDrawLine(QPainter& painter, double x0, double y0, double x1, double y1);
// Small filled triangles in the painter's fill, pointing up or down on screen.
void drawUpArrowInRect(QPainter& painter, const QRectF& rect);
void drawDownArrowInRect(QPainter& painter, const QRectF& rect);
