#pragma once
// The application's rotary knob: the widget library's knob with its own body (rim, gutter, a bordered
// body on a shadow, a textured top that turns with the value) and dial mark, its visual square grown by 2
// points on every side, and 12 graduation marks. Every colour, gradient, shadow and the texture is made
// once, at creation. GUI thread.

#include "widgets/imageset/QRVNDropShadow.h"
#include "widgets/knob/QRVNKnob.h"

#include <QColor>
#include <QGradientStops>
#include <QImage>

class VexelKnob : public QRVNKnob {
public:
    struct Shadow {
        QColor color;
        double blurRadius = 0;
        double verticalOffset = 0;  // y up: negative is below the body
    };

    explicit VexelKnob(QWidget* parent = nullptr);

    void setup() override;
    QRectF knobVisualRect() const override;
    void drawKnobBodyInRect(QPainter& painter, QRectF rect, double position) override;
    void drawDialInRect(QPainter& painter, QRectF rect, double position) override;

    static Shadow createShadowWithVerticalOffset(double offset);
    // Two stops: c darkened by 0.05 at 0.4, c darkened by 0.02 at 1.
    static QGradientStops rimGradientOf(const QColor& c);
    // Two stops: c darkened by 0.025 at 0.4, c lightened by 0.1 at 1.
    static QGradientStops borderGradientOf(const QColor& c);
    // The centre of the dial mark, in widget coordinates (y down), for the circle inscribed in the rectangle.
    static QPointF dialCentre(QRectF rect, double position);

    // Whether prerendered images come out flipped, so the shadow must be drawn inverted into them. The
    // platform's image drawing does not flip them here: false.
    bool macOSIsHighSierraOrNewer() const { return macOSIsHighSierraOrNewer_; }
    const QGradientStops& rimGradient() const { return rimGradient_; }
    const QColor& gutterColor() const { return gutterColor_; }
    const QColor& topColor() const { return topColor_; }
    const QColor& topColorDisabled() const { return topColorDisabled_; }
    const QGradientStops& borderGradient() const { return borderGradient_; }
    const QGradientStops& borderGradientDisabled() const { return borderGradientDisabled_; }
    const QImage& knobTexture() const { return knobTexture_; }
    const Shadow& knobShadow() const { return knobShadow_; }
    const Shadow& knobShadowInverted() const { return knobShadowInverted_; }
    const QColor& dialColor() const { return dialColor_; }
    const QColor& dialColorDisabled() const { return dialColorDisabled_; }
    const QColor& dialShadowColor() const { return dialShadowColor_; }
    const QColor& dialShadowColorDisabled() const { return dialShadowColorDisabled_; }
    // The shadow the next body drawing uses.
    const Shadow& chosenShadow() const;

private:
    void detectMacOSVersion();
    void setupReusableObjects();

    bool macOSIsHighSierraOrNewer_ = false;
    QGradientStops rimGradient_;
    QColor gutterColor_;
    QColor topColor_;
    QColor topColorDisabled_;
    QGradientStops borderGradient_;
    QGradientStops borderGradientDisabled_;
    QImage knobTexture_;
    Shadow knobShadow_;
    Shadow knobShadowInverted_;
    QColor dialColor_;
    QColor dialColorDisabled_;
    QColor dialShadowColor_;
    QColor dialShadowColorDisabled_;
    QRVNDropShadow bodyShadow_;
};
