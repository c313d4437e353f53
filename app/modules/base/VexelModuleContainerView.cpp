/*
 * Paints a module panel in two optional layers, the theme's background and then the border with
 * its gutter over it. The setters store their state and call update(), so Qt can merge several
 * changes into one repaint.
 */
#include "app/modules/base/VexelModuleContainerView.h"

#include "engine/ui/HZXTheme.h"

#include <QPainter>

VexelModuleContainerView::VexelModuleContainerView(QWidget* parent) : QWidget(parent) {}

void VexelModuleContainerView::setDrawsBorders(bool draws) {
    drawsBorders_ = draws;
    update();
}

void VexelModuleContainerView::setDrawsBackground(bool draws) {
    drawsBackground_ = draws;
    update();
}

// Replaces all edges and radii at once, including edges switched off earlier. Editing through the
// mutable borders() accessor schedules no repaint by itself.
void VexelModuleContainerView::setBorders(const HZXModuleBorders& borders) {
    borders_ = borders;
    update();
}

// The edge switches add up: with bottom and right both off, their shared corner is simply set to 1
// twice.
void VexelModuleContainerView::dontDrawBordersBottom() {
    borders_.setShouldDrawBorderAndGutterBottom(false);
    borders_.cornerRadii.bottomLeft = 1.0;
    borders_.cornerRadii.bottomRight = 1.0;
    update();
}

void VexelModuleContainerView::dontDrawBordersRight() {
    borders_.setShouldDrawBorderAndGutterRight(false);
    borders_.cornerRadii.topRight = 1.0;
    borders_.cornerRadii.bottomRight = 1.0;
    update();
}

void VexelModuleContainerView::dontDrawBordersLeft() {
    borders_.setShouldDrawBorderAndGutterLeft(false);
    borders_.cornerRadii.topLeft = 1.0;
    borders_.cornerRadii.bottomLeft = 1.0;
    update();
}

void VexelModuleContainerView::paintEvent(QPaintEvent*) {
    if (!drawsBackground_ && !drawsBorders_) return;
    QPainter painter(this);
    const QRectF bounds(rect());
    if (drawsBackground_) {
        // Looked up at each paint, so a changed theme colour shows at the next repaint. An empty
        // brush leaves the background unpainted.
        const QBrush background = HZXTheme::brush(QString::fromLatin1(kHZXThemePanelBackgroundColor));
        if (background.style() != Qt::NoBrush) {
            // A 300 by 300 view is filled from 0.5 to 299.5, half a pixel inside each edge.
            painter.fillRect(bounds.adjusted(0, 0, -1, -1).translated(0.5, 0.5), background);
        }
    }
    if (drawsBorders_) borders_.drawBordersInRect(painter, bounds, this);
}
