/*
 * Draws a small circle showing a target's control state: a filled disc with a solid ring when
 * mapped, a dashed ring alone when not. The theme picks the colour from the state; without a theme
 * or a colour nothing is painted. A changed state schedules a repaint.
 */
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"

#include "foundation/utils/QRVNColor.h"

#include <QPainter>

QRVNRCMappednessIndicator::QRVNRCMappednessIndicator(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(kSize, kSize);
}

void QRVNRCMappednessIndicator::setState(const QRVNRCTargetControlState& state) {
    // An equal state returns early, which spares a repaint when the same state is reported again.
    if (QRVNRCTargetControlStateEquals(state, state_))
        return;
    state_ = state;
    update();
}

void QRVNRCMappednessIndicator::paintEvent(QPaintEvent*) {
    if (!theme_)
        return;
    const auto color = theme_->foregroundColorForTargetControlState(state_);
    if (!color)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (state_.target.mapped) {
        p.setPen(Qt::NoPen);
        p.setBrush(QRVNColor::transparentize(*color, 0.6));
        p.drawEllipse(bounds);
    }
    QPen pen(*color, 2);
    pen.setCapStyle(Qt::FlatCap);   // square caps would close the gaps of the dashes
    if (!state_.target.mapped)
        pen.setDashPattern({1.0, 1.0});   // in pen widths: 2 points on, 2 off
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline, so insetting by 1 keeps the whole ring inside
    // the widget instead of clipping its outer half.
    p.drawEllipse(bounds.adjusted(1, 1, -1, -1));
}
