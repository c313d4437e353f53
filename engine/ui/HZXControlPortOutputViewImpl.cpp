/*
 * Adds two output marks to the shared socket: the constructor colours the caption once, and each
 * paint draws the socket first and then a ring over its edge. Both take their colour from
 * accentColor().
 */
#include "engine/ui/HZXControlPortOutputViewImpl.h"

#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXTheme.h"

#include <QPainter>
#include <QPalette>

HZXControlPortOutputViewImpl::HZXControlPortOutputViewImpl(const HZXControlPortViewOptions& options, QWidget* parent)
    : HZXControlPortView(options, parent) {
    HZXControlLabelView* caption = titleLabelView();
    const QColor text = HZXTheme::color(QString::fromLatin1(kHZXThemePanelBackgroundColor));
    if (text.isValid()) {
        QPalette shades = caption->palette();
        shades.setColor(QPalette::WindowText, text);
        caption->setPalette(shades);
    }
    caption->setTagColor(accentColor(), 4);
}

void HZXControlPortOutputViewImpl::drawOutputRingInRect(QPainter& painter, const QRectF& port) {
    // With the rim at 1.5 this is 1, so the 2.5-wide ring reaches 1 point outside the socket and
    // covers exactly the rim inside it.
    const double grow = 2.5 - rimWidth();
    const QRectF outer = port.adjusted(-grow, -grow, grow, grow);
    QPainterPath ring = QRVNInsetOvalFromRect(0, outer).subtracted(QRVNInsetOvalFromRect(2.5, outer));
    painter.fillPath(ring, accentColor());
}

void HZXControlPortOutputViewImpl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPhysicalPort(painter);
    drawOutputRingInRect(painter, portRectForViewRect(QRectF(rect())));
}
