#pragma once
// The one rule for text sizes: every size in this program is in points, and a point is one
// device-independent pixel at scale 1, as every other length on the panels is, whatever resolution the
// desktop reports (Qt's own point sizes grow with it: its 9 points are 12 pixels at 96 dots per inch).
// Whole sizes are pixel sizes; a fractional size (the 13.5 of a title) is reached through the point size
// at the primary screen's logical resolution. Every font this program makes is made here. GUI thread.

#include <QFont>

class QRVNFontExtensions {
public:
    // The application's font (its family and style) at `points`; bold on request.
    static QFont systemFontOfSize(double points, bool bold = false);
    // `font` at `points`, its family and style kept.
    static QFont fontWithSize(QFont font, double points);
};
