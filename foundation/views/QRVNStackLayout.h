#pragma once
// The geometry of a vertical stack of views, without any view: children under each other in list order,
// each as wide as the stack less the side padding and as tall as it wants to be, the first one padding.top
// below the top, each later one `spacing` below the one before; the stack needs the last child's bottom plus
// padding.bottom of height and may be taller (the children keep to the top). QRVNLinearLayoutView applies it.
// Stateless; any thread.

#include "foundation/utils/QRVNEdgeInsets.h"

#include <QRectF>

#include <span>
#include <vector>

class QRVNStackLayout {
public:
    struct Result {
        std::vector<QRectF> frames;   // one per child, in the stack's coordinates, in list order
        double minimumHeight = 0.0;   // the least height the stack needs; 0 with no children
    };

    // Frames for children of the given heights in a stack `width` wide. A negative or not-a-number height
    // counts as 0, and so does a width left negative by the padding.
    static Result layout(double width, const QRVNEdgeInsets& padding, double spacing, std::span<const double> childHeights);
};
