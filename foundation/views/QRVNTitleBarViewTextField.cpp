#include "foundation/views/QRVNTitleBarViewTextField.h"

#include "foundation/extensions/QRVNPlainText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

// Our sizes are points, one point one device-independent pixel: the font is set in pixels, and a size of
// 13.5 is reached through the point size at the screen's resolution.
QFont titleFont(const QWidget* widget)
{
    QFont font = QApplication::font();
    const double dpi = widget->logicalDpiY() > 0 ? widget->logicalDpiY() : 96.0;
    font.setPointSizeF(13.5 * 72.0 / dpi);
    return font;
}

constexpr int kShadowOffset = 1;

} // namespace

QRVNTitleBarViewTextField::QRVNTitleBarViewTextField(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFont(titleFont(this));
    setGeometry(0, 0, 0, 0);
}

void QRVNTitleBarViewTextField::setStringValue(const std::optional<QString>& text)
{
    if (!text)
        return;
    text_ = *text;
    setToolTip(QRVNPlainText::toolTip(text_));
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize QRVNTitleBarViewTextField::sizeHint() const
{
    // Rounded up from the exact advance: a width rounded down would elide the whole title by a fraction.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 4, int(std::ceil(metrics.height())) + kShadowOffset);
}

QString QRVNTitleBarViewTextField::displayedText() const
{
    return QFontMetrics(font()).elidedText(text_, Qt::ElideMiddle, std::max(0, width() - 4));
}

void QRVNTitleBarViewTextField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QString shown = displayedText();
    const QRect area = rect().adjusted(0, 0, 0, -kShadowOffset);
    p.setPen(Qt::black);
    p.drawText(area.translated(0, kShadowOffset), Qt::AlignCenter, shown);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter, shown);
}
