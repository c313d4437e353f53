/*
 * Paints the groove row by row, each one point high, with colours read from the theme at each
 * paint. Its width follows the layout while its height stays at the size hint.
 */
#include "remote_ui/rc/QRVNRCHorizontalRule.h"

#include "foundation/utils/QRVNColor.h"

#include <QPainter>

QRVNRCHorizontalRule::QRVNRCHorizontalRule(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QWidget(parent), theme_(std::move(theme)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QRVNRCHorizontalRule::paintEvent(QPaintEvent*) {
    if (!theme_)
        return;
    QPainter p(this);
    const int w = width();
    const bool border = theme_->borderColor.isValid();
    if (border)
        p.fillRect(QRect(0, 0, w, 1), QRVNColor::lighten(theme_->borderColor, theme_->borderLightnesses.bottom));
    // Row 1 is painted in either case; rows 0 and 2 need a valid border colour.
    p.fillRect(QRect(0, 1, w, 1), theme_->gutterColor);
    if (border)
        p.fillRect(QRect(0, 2, w, 1), QRVNColor::lighten(theme_->borderColor, theme_->borderLightnesses.top));
}
