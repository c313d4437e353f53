/*
 * Paints a one-line title twice, a black copy under a white one, shortened in the middle to the
 * width it has. Setting the text resizes the field to its sizeHint(); a parent may then make it
 * narrower, and displayedText() works out the shortened form again at each paint.
 */
#include "foundation/views/QRVNTitleBarViewTextField.h"

#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/extensions/QRVNPlainText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kShadowOffset = 1;

} // namespace

QRVNTitleBarViewTextField::QRVNTitleBarViewTextField(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFont(QRVNFontExtensions::systemFontOfSize(13.5));
    setGeometry(0, 0, 0, 0);
}

void QRVNTitleBarViewTextField::setStringValue(const std::optional<QString>& text)
{
    if (!text)
        return;
    text_ = *text;
    setToolTip(QRVNPlainText::toolTip(text_));
    // Fits the new text at once; updateGeometry() tells a parent layout, if there is one, that the
    // hint has changed.
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize QRVNTitleBarViewTextField::sizeHint() const
{
    // Rounded up from the exact advance: a width rounded down would elide the whole title by a fraction.
    const QFontMetricsF metrics(font());
    // The 4 spare points must match those displayedText() takes off again. An advance of 90.3
    // gives a width of 91 + 4 = 95, which leaves 91 for the text, so it is not elided. The extra
    // height makes room for the shadow.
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
    // Leaves out the bottom row, so the copy moved down by the shadow offset still fits inside the
    // widget.
    const QRect area = rect().adjusted(0, 0, 0, -kShadowOffset);
    // The shadow has to come first, or it would cover the white text.
    p.setPen(Qt::black);
    p.drawText(area.translated(0, kShadowOffset), Qt::AlignCenter, shown);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignCenter, shown);
}
