/*
 * Paints a knob in layers from colours, gradients and a texture prepared by setup(). The
 * constructor runs setup(), which reads the theme table, so the theme's colours must be registered
 * before a knob is made, and a later change to the table does not reach existing knobs. A drawing
 * picks the enabled or disabled set, fills the body from the rim inwards, and places the dial mark
 * from the same angle that turns the texture. Angles are radians with y up while the painter's y
 * grows down, so sines, rotations and shadow offsets change sign.
 */
#include "app/look/VexelKnob.h"

#include "app/look/VexelResources.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"
#include "widgets/knob/QRVNKnobDecorationGraduationMarks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kDialRadius = 3;
constexpr double kDialInset = 9.5;  // the dial's centre lies this far inside the rim

// A gradient at 90 degrees (bottom to top, y up) over the rectangle.
QLinearGradient upward(QRectF rect, const QGradientStops& stops) {
    // Stop 0 lies on the bottom edge and stop 1 on the top. Qt extends the first stop's colour
    // downwards, so a gradient starting at 0.4 is flat over its lowest 40 %.
    QLinearGradient gradient(rect.center().x(), rect.bottom(), rect.center().x(), rect.top());
    gradient.setStops(stops);
    return gradient;
}

QPainterPath oval(QRectF rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

}  // namespace

VexelKnob::VexelKnob(QWidget* parent) : QRVNKnob(parent) {
    // Inside a constructor the call cannot reach a subclass's override, and the qualified name
    // makes that plain.
    VexelKnob::setup();
}

void VexelKnob::setup() {
    QRVNKnob::setup();
    detectMacOSVersion();
    setupReusableObjects();
    auto marks = QRVNKnobDecorationGraduationMarks::decoration();
    marks->setDivisions(12);
    marks->setColor(QRVNColor::transparentize(HZXTheme::color(kHZXThemePanelTextColor), 0.4));
    addDecoration(marks);
}

void VexelKnob::detectMacOSVersion() {
    macOSIsHighSierraOrNewer_ = false;
}

void VexelKnob::setupReusableObjects() {
    rimGradient_ = rimGradientOf(HZXTheme::color(kHZXThemeRimColor));
    gutterColor_ = HZXTheme::color(kHZXThemeGutterColor);
    // Set before the lines below, because the disabled colour, both border gradients and both dial
    // shadows are derived from it.
    topColor_ = HZXTheme::color(kHZXThemeButtonBackgroundColor);
    topColorDisabled_ = QRVNColor::lighten(topColor_, 0.1);
    borderGradient_ = borderGradientOf(topColor_);
    borderGradientDisabled_ = borderGradientOf(topColorDisabled_);
    knobTexture_ = VexelResources::image(QStringLiteral("knobTexture"));
    knobShadow_ = createShadowWithVerticalOffset(-4);
    knobShadowInverted_ = createShadowWithVerticalOffset(4);
    dialColor_ = Qt::white;
    dialColorDisabled_ = QColor::fromRgbF(1, 1, 1, 0.25f);
    dialShadowColor_ = QRVNColor::darken(topColor_, 0.1);
    dialShadowColorDisabled_ = QRVNColor::darken(QRVNColor::transparentize(topColorDisabled_, 0.75), 0.1);
}

VexelKnob::Shadow VexelKnob::createShadowWithVerticalOffset(double offset) {
    return {QColor::fromRgbF(0, 0, 0, 0.25f), 5, offset};
}

QGradientStops VexelKnob::rimGradientOf(const QColor& c) {
    return {{0.4, QRVNColor::darken(c, 0.05)}, {1.0, QRVNColor::darken(c, 0.02)}};
}

QGradientStops VexelKnob::borderGradientOf(const QColor& c) {
    return {{0.4, QRVNColor::darken(c, 0.025)}, {1.0, QRVNColor::lighten(c, 0.1)}};
}

QRectF VexelKnob::knobVisualRect() const {
    return QRVNKnob::knobVisualRect().adjusted(-2, -2, 2, 2);
}

const VexelKnob::Shadow& VexelKnob::chosenShadow() const {
    // The inverted shadow needs the flag, an enabled knob and a nonzero prerender resolution
    // together. While detectMacOSVersion() sets the flag to false, the result is knobShadow_ in
    // every state.
    return (macOSIsHighSierraOrNewer_ && isEnabled() && prerenderResolution() != 0) ? knobShadowInverted_ : knobShadow_;
}

QPointF VexelKnob::dialCentre(QRectF rect, double position) {
    // The shorter side decides the circle. For a 100 by 100 rectangle at the origin the mark
    // travels at 50 - 9.5 = 40.5 from the centre: position 0 gives (90.5, 50) and a quarter turn
    // gives (50, 9.5), the top.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    const QPointF c = rect.center();
    const double r = radius - kDialInset;
    return QPointF(c.x() + r * std::cos(position), c.y() - r * std::sin(position));
}

void VexelKnob::drawKnobBodyInRect(QPainter& painter, QRectF k, double position) {
    const bool enabled = isEnabled();
    const QGradientStops& border = enabled ? borderGradient_ : borderGradientDisabled_;
    const QColor& top = enabled ? topColor_ : topColorDisabled_;
    const Shadow& shadow = chosenShadow();
    // The clip, rotation and opacity set below must not leak into what is drawn next, so they are
    // undone by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Rim and gutter, at 35 % when disabled.
    painter.setOpacity(enabled ? 1.0 : 0.35);
    painter.fillPath(oval(k), upward(k, rimGradient_));
    // The insets leave thin rings of the layer beneath. A body 60 wide has a gutter of 57, a base
    // of 56 and a top of 53.
    painter.fillPath(oval(k.adjusted(1.5, 1.5, -1.5, -1.5)), gutterColor_);
    // From here a disabled knob is dimmed by its own colours, not by opacity, so the faded rim
    // does not show through the body.
    painter.setOpacity(1.0);

    // Body base on its shadow (y up offsets become y down).
    const QRectF k2 = k.adjusted(2, 2, -2, -2);
    // An offset of -4 becomes +4 on the painter, which is below the body.
    bodyShadow_.draw(painter, oval(k2), QPointF(0, -shadow.verticalOffset), shadow.blurRadius, shadow.color);
    painter.fillPath(oval(k2), gutterColor_);
    // Border.
    painter.fillPath(oval(k2), upward(k2, border));
    // Top, with the texture turned by the dial angle.
    const QRectF k3 = k2.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.fillPath(oval(k3), top);
    if (!knobTexture_.isNull()) {
        // The texture is square and its corners swing outwards as it turns; the clip keeps them
        // inside the round top.
        painter.setClipPath(oval(k3));
        // Moving the centre to the origin and back makes the image turn about the knob's centre
        // instead of the widget's corner.
        painter.translate(k3.center());
        painter.rotate(-position * 180.0 / M_PI);  // y up angles turn the other way on the painter
        painter.translate(-k3.center());
        painter.setOpacity(0.08);
        painter.drawImage(k3, knobTexture_);
    }
    painter.restore();
}

void VexelKnob::drawDialInRect(QPainter& painter, QRectF rect, double position) {
    const bool enabled = isEnabled();
    const QPointF centre = dialCentre(rect, position);
    const QRectF d(centre.x() - kDialRadius, centre.y() - kDialRadius, 2 * kDialRadius, 2 * kDialRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow one point below (y up: offset (0, +1) in the source drawing's flipped view is below).
    painter.setBrush(enabled ? dialShadowColor_ : dialShadowColorDisabled_);
    // Drawn before the mark, which then covers all but a one-point sliver at the lower edge.
    painter.drawEllipse(d.translated(0, 1));
    painter.setBrush(enabled ? dialColor_ : dialColorDisabled_);
    painter.drawEllipse(d);
    painter.restore();
}
