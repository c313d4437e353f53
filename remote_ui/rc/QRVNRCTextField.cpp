/*
 * Paints a line edit in three layers: the recessed ground clipped to rounded corners, then Qt's
 * own text and cursor, then a border of two nested lines. The constructor makes the base class
 * frameless and its base colour transparent, because the ground is painted first and would
 * otherwise be covered.
 */
#include "remote_ui/rc/QRVNRCTextField.h"

#include "foundation/utils/QRVNColor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

QRVNRCTextField::QRVNRCTextField(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent)
    : QLineEdit(parent), theme_(std::move(theme)) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    if (theme_ && theme_->buttonTheme) {
        if (theme_->buttonTheme->font)
            setFont(*theme_->buttonTheme->font);
        pal.setColor(QPalette::Text, theme_->buttonTheme->textColor);
    }
    setPalette(pal);
}

// True when the dirty rectangle reaches the outer 4 pixels. In a 100 by 20 field the inner area is
// 92 by 12 at (4, 4), so a repaint within it skips the border.
bool QRVNRCTextField::needsToDrawBorder(const QRect& dirty) const {
    return !rect().adjusted(4, 4, -4, -4).contains(dirty);
}

void QRVNRCTextField::paintEvent(QPaintEvent* event) {
    if (theme_) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        p.setClipPath(clip);
        p.fillRect(event->rect(), theme_->panelRecessedColor);
    }
    QLineEdit::paintEvent(event);
    if (!theme_ || !needsToDrawBorder(event->region().boundingRect()))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF bounds = rect();
    if (theme_->buttonTheme && theme_->buttonTheme->rimColor.isValid()) {
        p.setPen(QPen(theme_->buttonTheme->rimColor, 1));
        p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    p.setPen(QPen(QRVNColor::darken(theme_->panelRecessedColor, 0.05), 1));
    p.drawRoundedRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
}
