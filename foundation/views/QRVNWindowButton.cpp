/*
 * Paints a round light with an optional symbol and turns a click into an action on the enclosing
 * window. The constructor fixes size and accessible name by kind and connects clicked to
 * actOnWindow. Enter and leave events keep hovered_ and ask for a repaint; paintEvent then takes
 * the fill from lightColor and asks showsSymbol whether to draw the symbol, so both follow the
 * state at paint time.
 */
#include "foundation/views/QRVNWindowButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor colorOf(QRVNWindowButton::Kind kind)
{
    switch (kind) {
    case QRVNWindowButton::Kind::Close:
        return QColor(0xff, 0x5f, 0x57);
    case QRVNWindowButton::Kind::Minimize:
        return QColor(0xfe, 0xbc, 0x2e);
    case QRVNWindowButton::Kind::Zoom:
        return QColor(0x28, 0xc8, 0x40);
    }
    return Qt::gray;
}

const QColor kInactive(0x55, 0x55, 0x58);
const QColor kDisabled(0x3a, 0x3a, 0x3c);
const QColor kSymbol(0x00, 0x00, 0x00, 150);

} // namespace

QRVNWindowButton::QRVNWindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
{
    // A click leaves the keyboard focus with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_Hover);
    switch (kind) {
    case Kind::Close:
        setAccessibleName(QStringLiteral("Close"));
        break;
    case Kind::Minimize:
        setAccessibleName(QStringLiteral("Minimize"));
        break;
    case Kind::Zoom:
        setAccessibleName(QStringLiteral("Zoom"));
        break;
    }
    connect(this, &QAbstractButton::clicked, this, [this] { actOnWindow(); });
}

bool QRVNWindowButton::showsSymbol() const
{
    // A disabled button hides its symbol even under the pointer. Otherwise the group's callback,
    // when set, replaces hovered_ entirely.
    if (!isEnabled())
        return false;
    return mouseInGroup_ ? mouseInGroup_() : hovered_;
}

void QRVNWindowButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void QRVNWindowButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

void QRVNWindowButton::actOnWindow()
{
    QWidget* target = window();
    // window() answers the button itself when it has no parent window; there is then nothing to
    // act on.
    if (!target || target == this)
        return;
    switch (kind_) {
    case Kind::Close:
        target->close();
        break;
    case Kind::Minimize:
        target->showMinimized();
        break;
    case Kind::Zoom:
        if (target->isMaximized())
            target->showNormal();
        else
            target->showMaximized();
        break;
    }
}

QColor QRVNWindowButton::lightColor() const
{
    if (!isEnabled())
        return kDisabled;
    const bool active = window() && window()->isActiveWindow();
    // Hovering colours the light in an inactive window too. While pressed, darker(130) divides the
    // colour's brightness by 1.3, so 255 becomes about 196.
    if (active || showsSymbol())
        return isDown() ? colorOf(kind_).darker(130) : colorOf(kind_);
    return kInactive;
}

void QRVNWindowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF light(QPointF((width() - kDiameter) / 2.0, (height() - kDiameter) / 2.0), QSizeF(kDiameter, kDiameter));
    p.setPen(QPen(QColor(0, 0, 0, 60), 0.5));
    p.setBrush(lightColor());
    // The inset is half the 0.5 pen width, which keeps the outline inside the 12-point light.
    p.drawEllipse(light.adjusted(0.25, 0.25, -0.25, -0.25));
    if (!showsSymbol())
        return;
    const QPointF c = light.center();
    const double r = kDiameter * 0.25;
    QPen pen(kSymbol, 1.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind_) {
    case Kind::Close:
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case Kind::Minimize:
        p.drawLine(c + QPointF(-r - 0.5, 0), c + QPointF(r + 0.5, 0));
        break;
    case Kind::Zoom: {
        // Two solid triangles pointing out to the top-left and bottom-right corners.
        const double a = kDiameter * 0.3, gap = 0.7;
        // With a = 3.6 the slanted edges lie on x + y = -1.4 and x + y = 1.4 around the centre,
        // leaving a diagonal strip about 2 points wide between the triangles.
        QPainterPath arrows;
        arrows.moveTo(c + QPointF(-a, -a));
        arrows.lineTo(c + QPointF(a - gap * 2, -a));
        arrows.lineTo(c + QPointF(-a, a - gap * 2));
        arrows.closeSubpath();
        arrows.moveTo(c + QPointF(a, a));
        arrows.lineTo(c + QPointF(-a + gap * 2, a));
        arrows.lineTo(c + QPointF(a, -a + gap * 2));
        arrows.closeSubpath();
        p.setPen(Qt::NoPen);
        p.fillPath(arrows, kSymbol);
        break;
    }
    }
}
