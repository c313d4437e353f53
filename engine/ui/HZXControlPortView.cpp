/*
 * Draws a round jack from nested ovals and turns mouse events on it into port events for a weakly
 * held delegate. A subclass's paint event calls drawPhysicalPort, which places the socket
 * rectangle, picks the control or video body by content bit 1, and draws the hole last. All the
 * ovals derive from that one rectangle, so the layers stay concentric. The centre methods compute
 * the same point separately for callers that need it without painting. Presses, enters and leaves
 * all pass through forward in window coordinates.
 */
#include "engine/ui/HZXControlPortView.h"

#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/extensions/QRVNViewExtensions.h"
#include "foundation/utils/QRVNColor.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QtDebug>

namespace {

constexpr int kCaptionHeight = 17;
// Ties the centre methods to portRectForViewRect: half of 56 less 9.5 is 18.5, and the socket, 33
// high from y 2, has its centre at 2 + 16.5 = 18.5. Change one and the other must follow.
constexpr double kSocketAboveCentre = 9.5;

// A vertical gradient across the rectangle: 90 degrees runs from the bottom (stop 0) to the top, 270
// from the top to the bottom (angles counted with y up).
QLinearGradient gradientAcross(const QRectF& rect, double degrees, const QGradientStops& stops) {
    // Widget y grows downwards, so bottomLeft is the visual bottom. An angle other than 90 takes
    // the top-to-bottom branch.
    QLinearGradient gradient = degrees == 90.0 ? QLinearGradient(rect.bottomLeft(), rect.topLeft())
                                               : QLinearGradient(rect.topLeft(), rect.bottomLeft());
    gradient.setStops(stops);
    return gradient;
}

QColor themeColour(const char* name) {
    return HZXTheme::color(QString::fromLatin1(name));
}

}  // namespace

// A negative distance grows the oval beyond the rectangle, which the collar around the hole relies
// on.
QPainterPath QRVNInsetOvalFromRect(double distance, const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect.adjusted(distance, distance, -distance, -distance));
    return path;
}

HZXControlPortView::HZXControlPortView(const HZXControlPortViewOptions& options, QWidget* parent)
    : HZXControlView(parent) {
    initWithViewOptions(options);
    // Only a weak reference is kept, so the jack does not keep its port alive.
    if (auto delegate = options.delegate.lock()) {
        delegate_ = delegate;
    }
    supportedContentTypes_ = options.supportedContentTypes;
    accentColor_ = options.accentColor;
    resize(kSize);
    setIntrinsicSize(kSize);
    if (options.identifier) {
        setObjectName(*options.identifier);
    } else {
        qWarning("ERROR: options.identifier not specified for a HZXControlPortView");
    }
    HZXControlLabelViewOptions labelOptions;
    labelOptions.frameSize = QSize(kSize.width(), 16);
    titleLabel_ = new HZXControlLabelView(labelOptions, this);
    // Fills in the text now, because a label update arriving before the caption existed would have
    // been skipped.
    updateForNewLabel();
    titleLabel_->setGeometry(0, kSize.height() - kCaptionHeight, kSize.width(), kCaptionHeight);
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(false);  // moves reach nobody
}

void HZXControlPortView::updateForNewLabel() {
    if (titleLabel_) {
        titleLabel_->setLabel(label());
    }
}

// An accent that is set but invalid counts as not given and falls through to the theme.
QColor HZXControlPortView::accentColor() const {
    if (accentColor_ && accentColor_->isValid()) {
        return *accentColor_;
    }
    return supportsContentType(1) ? themeColour(kHZXThemePortVideoAccentColor) : themeColour(kHZXThemePortControlAccentColor);
}

QPointF HZXControlPortView::portCenterLocal() const {
    return QPointF(width() / 2.0, height() / 2.0 - kSocketAboveCentre);
}

// The frame is converted to floating point first, since QRect's own centre is a whole number and
// would lose the half point. A jack at (100, 200) gives (136.5, 228), then (136.5, 218.5).
QPointF HZXControlPortView::portCenter() const {
    const QRectF frame(geometry());
    return frame.center() - QPointF(0, kSocketAboveCentre);
}

// The socket keeps its 33-point side whatever the bounds; only its position follows them. For 73
// by 56 the inset area is 69 wide, so x is 2 + (69 - 33) / 2 = 20 and the result is (20, 2, 33,
// 33). It agrees with portCenterLocal only at a height of 56.
QRectF HZXControlPortView::portRectForViewRect(const QRectF& bounds) {
    const QRectF inset = bounds.adjusted(2, 2, -2, -2);
    const double side = 33;
    return QRectF(inset.x() + (inset.width() - side) / 2, inset.y(), side, side);
}

// For the 33-point socket the hole is 11.55 across and shares its centre.
QRectF HZXControlPortView::holeRectForPortRect(const QRectF& port) {
    const double side = port.width() * 0.35;
    return QRectF(port.center().x() - side / 2, port.center().y() - side / 2, side, side);
}

void HZXControlPortView::drawPhysicalPort(QPainter& painter) {
    drawPhysicalPortInRect(painter, portRectForViewRect(QRectF(rect())));
}

void HZXControlPortView::drawPhysicalPortInRect(QPainter& painter, const QRectF& port) {
    if (supportsContentType(1)) {
        drawPhysicalPortVideoInRect(painter, port);
    } else {
        drawPhysicalPortControlInRect(painter, port);
    }
    // Comes after the body because both body variants fill the middle that the hole has to cover.
    drawHoleInRect(painter, holeRectForPortRect(port));
}

// Fills the whole socket with the gutter colour and strokes the rim over its outer edge. The
// gutter stays visible between the rim and the body, from 1.5 to 3 points in. An invalid rim
// colour leaves the gutter alone.
void HZXControlPortView::drawGutterAndRimInRect(QPainter& painter, const QRectF& port) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(HZXTheme::brush(kHZXThemeGutterColor));
    painter.drawEllipse(port);
    const QColor rim = themeColour(kHZXThemeRimColor);
    if (rim.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(rim, rimWidth_));
        // A stroke is centred on its path, so moving the path in by half the width keeps the rim
        // inside the port rectangle.
        const double half = rimWidth_ / 2;
        painter.drawEllipse(port.adjusted(half, half, -half, -half));
    }
}

void HZXControlPortView::drawPhysicalPortControlInRect(QPainter& painter, const QRectF& port) {
    drawGutterAndRimInRect(painter, port);
    const QColor c = themeColour(kHZXThemePortControlColor);
    const double edge = rimWidth_ + gutterWidth_;
    const QPainterPath body = QRVNInsetOvalFromRect(edge, port);
    painter.setPen(Qt::NoPen);
    painter.fillPath(body, c);
    // Stop 0 is the light end. At 90 degrees it puts the light at the bottom of the outer ring,
    // and at 270 at the top of the collar, so the two are shaded in opposite directions.
    const QGradientStops stops{{0.0, QRVNColor::lighten(c, 0.1)}, {0.5, c}, {1.0, QRVNColor::darken(c, 0.1)}};
    const QPainterPath ring = body.subtracted(QRVNInsetOvalFromRect(edge + 1.5, port));
    painter.fillPath(ring, gradientAcross(body.boundingRect(), 90, stops));
    const QRectF hole = holeRectForPortRect(port);
    const QPainterPath collar = QRVNInsetOvalFromRect(-2.5, hole);
    painter.fillPath(collar, gradientAcross(collar.boundingRect(), 270, stops));
    // Reaches 1 point past the hole, so a grey edge is left once the black hole is drawn over it.
    painter.fillPath(QRVNInsetOvalFromRect(-1, hole), QColor::fromRgbF(0.35f, 0.35f, 0.35f));
}

void HZXControlPortView::drawPhysicalPortVideoInRect(QPainter& painter, const QRectF& port) {
    drawGutterAndRimInRect(painter, port);
    const QColor v = themeColour(kHZXThemePortVideoColor);
    const QGradientStops a{{0.0, QRVNColor::lighten(v, 0.32)}, {0.5, v}, {1.0, v}};
    const QGradientStops b{{0.0, QRVNColor::lighten(v, 0.42)}, {0.5, v}, {1.0, v}};
    struct Layer {
        double inset;
        const QGradientStops* stops;
        double degrees;
    };
    // Listed from largest to smallest, because each oval covers the middle of the one before and
    // leaves a band: 2 points, 2 points, then 1.25. The first inset, 3, equals rim plus gutter at
    // their present widths but is written out, so a change to those widths has to be made here
    // too.
    const Layer layers[] = {{3, &b, 90}, {5, &a, 270}, {7, &a, 90}, {8.25, &a, 270}};
    painter.setPen(Qt::NoPen);
    for (const Layer& layer : layers) {
        const QPainterPath oval = QRVNInsetOvalFromRect(layer.inset, port);
        painter.fillPath(oval, gradientAcross(oval.boundingRect(), layer.degrees, *layer.stops));
    }
}

void HZXControlPortView::drawHoleInRect(QPainter& painter, const QRectF& hole) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(hole);
}

void HZXControlPortView::forward(std::uint8_t type, QPointF windowLocation, Qt::KeyboardModifiers modifiers) {
    // The locked pointer keeps the delegate alive through the call. Once the delegate is gone,
    // events are dropped.
    auto target = delegate_.lock();
    if (!target) {
        return;
    }
    HZXControlPortMouseEvent event;
    event.type = type;
    event.location = windowLocation;
    event.modifiers = modifiers;
    target->portControlReceivedMouseEvent(event);
}

void HZXControlPortView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // An ignored press travels on to the parent widget, so other buttons still work over a
        // jack.
        event->ignore();
        return;
    }
    event->accept();
    forward(1, mapTo(window(), event->position()), event->modifiers());
}

void HZXControlPortView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt reports the second press of a quick pair as a double click; it goes out as another press,
    // type 1.
    mousePressEvent(event);
}

void HZXControlPortView::enterEvent(QEnterEvent* event) {
    if (!QRVNViewExtensions::isInActiveWindow(this)) return;  // hover looks only in the active window
    forward(8, mapTo(window(), event->position()), event->modifiers());
}

void HZXControlPortView::leaveEvent(QEvent*) {
    // A leave event carries no position, so the cursor is read instead and may already lie outside
    // the jack. Leaves are not filtered by window, so the delegate can get a 9 with no 8 before
    // it.
    forward(9, mapTo(window(), mapFromGlobal(QCursor::pos())), Qt::NoModifier);
}

