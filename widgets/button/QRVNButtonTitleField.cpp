/*
 * Paints a one-line title, shortened with an ellipsis when it does not fit, and draws the
 * underline itself. Setters return early on an unchanged value; a new text or font also asks for a
 * new layout, while colour, underline and alignment only repaint because the size hint does not
 * depend on them.
 */
#include "widgets/button/QRVNButtonTitleField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int kHorizontalInset = 2;   // text sits this far in from either side
}

QRVNButtonTitleField::QRVNButtonTitleField(QWidget* parent) : QWidget(parent) {
    // Lets presses on the title reach the widget beneath instead of stopping here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void QRVNButtonTitleField::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void QRVNButtonTitleField::setTextColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    update();
}

void QRVNButtonTitleField::setUnderlineStyle(std::int64_t style) {
    if (style == underline_)
        return;
    underline_ = style;
    update();
}

void QRVNButtonTitleField::setAlignment(std::int64_t alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    update();
}

QSize QRVNButtonTitleField::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so the text fits at its hinted size: an advance of 40.2 gives 41 + 4 = 45.
    return QSize(qCeil(metrics.horizontalAdvance(text_)) + 2 * kHorizontalInset, qCeil(metrics.height()));
}

// Lets a layout squeeze the title down to its insets; painting then elides.
QSize QRVNButtonTitleField::minimumSizeHint() const { return QSize(2 * kHorizontalInset, sizeHint().height()); }

void QRVNButtonTitleField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void QRVNButtonTitleField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = QRectF(rect()).adjusted(kHorizontalInset, 0, -kHorizontalInset, 0);
    const QFontMetricsF metrics(font());
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, area.width());
    Qt::Alignment align = Qt::AlignVCenter;
    // Codes other than 0 and 1 centre the text.
    align |= alignment_ == 0 ? Qt::AlignLeft : alignment_ == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    painter.setPen(color_);
    QRectF drawn;
    painter.drawText(area, static_cast<int>(align), shown, &drawn);
    // The low byte holds the line itself, so 0x100 alone draws nothing and 0x101 draws dots.
    if ((underline_ & 0xFF) == 0)
        return;
    // Top plus ascent is the baseline, from which underlinePos() measures downwards.
    const double y = drawn.top() + metrics.ascent() + metrics.underlinePos();
    QPen pen(color_, qMax(1.0, metrics.lineWidth()));
    if (underline_ & 0x100)
        pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(drawn.left(), y), QPointF(drawn.right(), y));
}
