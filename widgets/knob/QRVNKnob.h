#pragma once
// The rotary control of every continuous parameter: a double value between a minimum and a maximum,
// changed by vertical mouse drags (one turn of the dial per pointsPerRotation points, ten times finer with
// Control, a hundred with Control and Shift, snapping with Shift alone, flat dead zones, optional wrapping;
// the rules live in QRVNKnobDragRules), reset to the default by a double click. Changes from the user go
// through the internal setter, which calls the target's action with the knob; the delegate hears the drag's
// start, moves, end and resets. setValue() is the quiet outside setter: it clamps and tells nobody.
// Drawing goes to the draw strategy (live, prerendered, or layer contents) and the decorations.
// Geometry is in the knob's own coordinates, y growing upward (a drag up raises the value); the widget
// converts Qt's. Modifiers come from QRVNEventExtensions (Command = Ctrl, Control = Meta or Alt). The knob
// builds itself in its constructor; a subclass that overrides setItemPropertiesToDefault() calls it from
// its own constructor. GUI thread.

#include "foundation/views/QRVNMouseLoop.h"
#include "foundation/views/QRVNWeakDelegate.h"
#include "widgets/imageset/QRVNDropShadow.h"
#include "widgets/imageset/QRVNImageSetImage.h"
#include "widgets/knob/QRVNKnobDecoration.h"
#include "widgets/knob/QRVNKnobDelegate.h"
#include "widgets/knob/QRVNKnobDragRules.h"
#include "widgets/knob/QRVNKnobDrawStrategy.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QRVNKnob : public QWidget, public QRVNMouseLoopDelegate {
public:
    explicit QRVNKnob(QWidget* parent = nullptr);
    ~QRVNKnob() override;

    // Creation hooks. setItemPropertiesToDefault writes the defaults straight into the fields (enabled,
    // range 0 to 1, no dead zones, width 0.1, no wrapping, resolution 0, one turn, default 0, radius 22,
    // travel 300 degrees, hit padding 10, 120 points per turn, slow factor 10), then resets the value.
    virtual void setup();
    virtual void setItemPropertiesToDefault(QRVNKnob* knob);

    QRVNKnobDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNKnobDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<QRVNKnobDrawStrategy>& drawStrategy() const { return drawStrategy_; }
    void setDrawStrategy(std::shared_ptr<QRVNKnobDrawStrategy> strategy);

    // Value. setValue clamps to the range and stores a different value quietly (no action, no delegate).
    // setValueInternal stores any different value unclamped and calls the action; equal values change
    // nothing, not even the reset flag.
    double value() const { return value_; }
    virtual void setValue(double value);
    void setValueInternal(double value) { setValueInternal(value, false); }
    virtual void setValueInternal(double value, bool wasReset);
    void setValueNoPropagation(double value, bool wasReset);
    void resetValue();
    void triggerTargetAction();
    bool wasReset() const { return wasReset_; }

    // Range and shaping.
    double minValue() const { return rules_.minValue(); }
    virtual void setMinValue(double value);
    double maxValue() const { return rules_.maxValue(); }
    virtual void setMaxValue(double value);
    double defaultValue() const { return rules_.defaultValue(); }
    virtual void setDefaultValue(double value);
    const std::set<double>& deadZones() const { return rules_.deadZones(); }
    void setDeadZones(std::set<double> positions);
    double deadZoneWidth() const { return rules_.deadZoneWidth(); }
    void setDeadZoneWidth(double width);
    const std::set<double>& snapValues() const { return rules_.snapValues(); }
    // None gives back the derived snap values.
    virtual void setSnapValues(std::optional<std::set<double>> values);
    const QRVNMapping& deadZoneMapping() const { return rules_.deadZoneMapping(); }
    const QRVNKnobDragRules& dragRules() const { return rules_; }

    // The target (held weakly) gets the action, the name of an invokable method taking the knob as its one
    // QObject* argument, e.g. "knobTurned" for `Q_INVOKABLE void knobTurned(QObject*)`.
    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    const QByteArray& action() const { return action_; }
    void setAction(QByteArray action) { action_ = std::move(action); }

    // QWidget's enabled state is the knob's: a disabled knob swallows clicks in its circle, draws live in
    // grey, and disabling it mid-drag ends the drag.
    bool isWrapping() const { return rules_.isWrapping(); }
    void setWrapping(bool wrapping) { rules_.setWrapping(wrapping); }
    double turns() const { return rules_.turns(); }
    void setTurns(double turns);
    // Command (Ctrl) was held at the last mouse event of the current or last drag.
    bool commandKeyHeld() const { return commandKeyHeld_; }
    // A knob standing in for another one takes that one's flag.
    void setCommandKeyHeld(bool held) { commandKeyHeld_ = held; }
    // Radius of the visual circle, points; 22 unless set.
    double radius() const { return radius_; }
    void setRadius(double radius);
    // Dial sweep of one turn, degrees; 300 unless set.
    double travelAngle() const { return travelAngle_; }
    void setTravelAngle(double degrees);
    double pointsPerRotation() const { return rules_.pointsPerRotation(); }
    virtual void setPointsPerRotation(double points);
    double controlSlowFactor() const { return rules_.controlSlowFactor(); }
    void setControlSlowFactor(double factor) { rules_.setControlSlowFactor(factor); }
    // How far beyond the visual circle a click still hits, points; 10 unless set.
    double hitPadding() const { return hitPadding_; }
    void setHitPadding(double padding) { hitPadding_ = padding; }
    // Draws the hit circle in translucent red (a debugging aid); off unless set.
    bool displayHitAreas() const { return displayHitAreas_; }
    void setDisplayHitAreas(bool display) { displayHitAreas_ = display; }
    // Number of prerendered dial images; 0 draws live.
    std::uint64_t prerenderResolution() const { return prerenderResolution_; }
    virtual void setPrerenderResolution(std::uint64_t resolution);
    // The prerendered images are stale; true after setup.
    bool needsRedraw() const { return needsRedraw_; }
    void setNeedsRedraw(bool needsRedraw);
    // Asks for a repaint, unless the knob or an ancestor is hidden: then it is kept until it is shown.
    void setNeedsDisplay();
    bool needsDisplayWhenUnhidden() const { return needsDisplayWhenUnhidden_; }
    bool isDragging() const { return isDragging_; }

    // Layer: a layer-backed knob (off unless set) shows contents its strategy sets.
    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wants);
    bool wantsUpdateLayer();
    const std::shared_ptr<QRVNImageSetImage>& layerContents() const { return layerContents_; }
    void setLayerContents(std::shared_ptr<QRVNImageSetImage> contents) { layerContents_ = std::move(contents); }

    // Decorations, drawn under the body in list order. Adding does not mark the prerendered images stale;
    // removing them all does.
    void addDecoration(std::shared_ptr<QRVNKnobDecoration> decoration);
    void addDecoration(std::shared_ptr<QRVNKnobDecoration> decoration, std::size_t index);
    void addDecorationOnBottom(std::shared_ptr<QRVNKnobDecoration> decoration);
    void removeAllDecorations();
    const std::vector<std::shared_ptr<QRVNKnobDecoration>>& decorations() const { return decorations_; }

    // Geometry in the knob's coordinates (origin bottom left; squares and circles are symmetric, so the
    // same rectangles serve the painter). The visual square: side min(2 radius, width, height), centred.
    virtual QRectF knobVisualRect() const;
    QRectF hitAreaCircleRect() const;
    // In the bounds (lower edges inclusive, upper exclusive) and within the hit circle (boundary inside).
    bool isPointInKnobCircle(QRVNKnobPoint point) const;
    // A widget position (y down) in the knob's coordinates.
    QRVNKnobPoint knobPointFromWidget(QPointF position) const;
    // The dial angle of the current value.
    double dialRadians() const;

    // Drawing hooks, painter in widget coordinates (y down), angles in the knob's (y up).
    virtual void drawEverythingInRect(QPainter& painter, QRectF rect, double dialRadians);
    void drawDecorationsWithDialAtRadians(QPainter& painter, double dialRadians);
    virtual void drawKnobBodyInRect(QPainter& painter, QRectF rect, double position);
    virtual void drawDialInRect(QPainter& painter, QRectF rect, double position);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Mouse loop.
    QWidget* mouseLoopView() override { return this; }
    int implementedMouseLoopOperations() const override;
    void mouseLoopDidBegin(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveKeyDownEvent(QKeyEvent* event, QPointF location) override;
    void mouseLoopDidEnd() override;
    QRVNMouseLoop* mouseLoop() const { return mouseLoop_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void storeCurrentValueAndDragStartLocation(QRVNKnobPoint location);
    void stopDragging();
    void updateDeadZoneMapping() { rules_.updateDeadZoneMapping(); }
    void updateDefaultSnapValues() { rules_.updateDefaultSnapValues(); }
    // Whether a delegate is set and implements `operation` (a QRVNKnobDelegate operation bit).
    bool delegateHas(int operation) const;

private:
    void pressInCircle(QMouseEvent* event, int clickCount);

    QRVNWeakDelegate<QRVNKnobDelegate> delegate_;
    std::shared_ptr<QRVNKnobDrawStrategy> drawStrategy_;
    double value_ = 0;
    QPointer<QObject> target_;
    QByteArray action_;
    bool commandKeyHeld_ = false;
    double radius_ = 22;
    double travelAngle_ = 300;
    double hitPadding_ = 10;
    bool displayHitAreas_ = false;
    std::uint64_t prerenderResolution_ = 0;
    bool needsRedraw_ = true;

    std::unique_ptr<QRVNMouseLoop> mouseLoop_;
    QRVNKnobDragRules rules_;
    bool wasReset_ = false;
    bool needsDisplayWhenUnhidden_ = false;
    std::vector<std::shared_ptr<QRVNKnobDecoration>> decorations_;
    bool isDragging_ = false;
    int clickCount_ = 1;   // of the press that began the current drag
    bool wantsLayer_ = false;
    std::shared_ptr<QRVNImageSetImage> layerContents_;
    QSize lastSize_;
    QRVNDropShadow bodyShadow_;   // the body does not turn: its blurred shadow is kept between repaints
};

// Fills the oval inscribed in the rectangle with red at alpha 0.4.
void QRVNKnobDrawHitAreaCircle(QPainter& painter, QRectF rect);
