/*
 * Paints the frame as a full rectangle with a rounded hole, then strokes two nested outlines.
 * insetRoundedRect shapes the hole and both lines, so the rim follows the edge of the fill
 * exactly.
 */
#include "remote_ui/midi/QRVNRCMidiBrowseBorderView.h"

#include "foundation/utils/QRVNColor.h"

#include <QPainter>

namespace {
// Half-pixel insets centre a line of width 1 on whole pixels: the rim covers 4 to 5 and the gutter
// 5 to 6, touching without overlap.
constexpr double kRimInset = 4.5;
constexpr double kGutterInset = 5.5;
} // namespace

QRVNRCMidiBrowseBorderView::QRVNRCMidiBrowseBorderView(const QRect& frame, std::shared_ptr<QRVNRCTheme> theme,
                                                       QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPainterPath QRVNRCMidiBrowseBorderView::insetRoundedRect(double inset) const {
    QPainterPath path;
    // Shrinking the radius keeps the curves concentric: 8.5 gives 4 at the rim and 3 at the
    // gutter. Insets beyond the radius give square corners.
    const double radius = std::max(0.0, cornerRadius_ - inset);
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    return path;
}

void QRVNRCMidiBrowseBorderView::paintEvent(QPaintEvent*) {
    if (!theme_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRect(QRectF(rect()));
    frame = frame.subtracted(insetRoundedRect(kRimInset));
    painter.fillPath(frame, theme_->panelBackground());

    const QColor rim = (theme_->buttonTheme && theme_->buttonTheme->rimColor.isValid())
                           ? theme_->buttonTheme->rimColor
                           : QRVNColor::lighten(QRVNRCTheme::grey(0.5), 0.04);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(insetRoundedRect(kRimInset));
    painter.setPen(QPen(theme_->gutterColor, 1));
    painter.drawPath(insetRoundedRect(kGutterInset));
}
