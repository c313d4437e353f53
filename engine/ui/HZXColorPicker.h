#pragma once
// The colour control: a round swatch of the current colour, titled "Color", with which the user picks a hue
// and a saturation.
// - Dragging on the swatch moves hue (right) and saturation (up) relative to where the drag began: one
//   popup width (200) is one turn of hue, which wraps; one popup height (150) is the whole saturation
//   range, which clamps. Past 5 points a quick popup with the field opens centred on the pointer and stays
//   there until the release.
// - A single click opens the full popup at the click point, once the double-click interval has passed
//   without a second click; in it the bubble is dragged the same relative way. It closes when it loses
//   activation or the application is deactivated.
// - A double click restores the defaults and cancels the pending single click.
// - The swatch glows brighter under the pointer.
// The view is drawn with y growing upwards: locations handed around are measured from the bottom edge.
// Main thread.

#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/ui/HZXColorPickerPopupWindow.h"
#include "engine/ui/HZXHueSatView.h"
#include "engine/ui/HZXHueSatViewDelegate.h"
#include "foundation/views/QRVNMouseLoopDelegate.h"
#include "foundation/views/QRVNSetupView.h"

#include <QColor>
#include <QPointer>
#include <QTimer>

#include <memory>

class HZXColorPickerController;
class HZXControlLabelView;
class QRVNMouseLoop;

class HZXColorPicker : public QRVNSetupView,
                       public QRVNMouseLoopDelegate,
                       public HZXHueSatViewDelegate,
                       public HZXParamScalarPresenter {
public:
    // Both popups' size; also the distances of one hue turn (width) and of the saturation range (height).
    static constexpr int kPopupWidth = 200;
    static constexpr int kPopupHeight = 150;
    // How far the pointer moves before a press counts as a drag.
    static constexpr double kDragThreshold = 5;

    explicit HZXColorPicker(QWidget* parent = nullptr);
    ~HZXColorPicker() override;

    double hue() const { return hue_; }
    double saturation() const { return saturation_; }
    // Clamped to [0, 1]; the other value stays.
    void setHue(double hue);
    void setSaturation(double saturation);
    // Stores both and updates the fields and the swatch, unless both are the values held. Tells nobody.
    void setCurrentHue(double hue, double saturation);
    double defaultHue() const { return defaultHue_; }
    double defaultSat() const { return defaultSat_; }
    void setDefaultHue(double hue) { defaultHue_ = hue; }
    void setDefaultSat(double saturation) { defaultSat_ = saturation; }
    void resetValue() { setCurrentHue(defaultHue_, defaultSat_); }
    // Hue, saturation, value 1.
    QColor currentColor() const;

    HZXColorPickerController* controller() const { return controller_; }
    // Not owned; the controller outlives the picker or clears itself.
    void setController(HZXColorPickerController* controller) { controller_ = controller; }
    bool commandKeyHeld() const { return commandKeyHeld_; }
    bool hovering() const { return hovering_; }

    HZXColorPickerPopupWindow* quickEditWindow() const { return quickEditWindow_.get(); }
    HZXColorPickerPopupWindow* fullEditWindow() const { return fullEditWindow_.get(); }
    HZXHueSatView* quickHueSatView() const { return quickHueSatView_; }
    HZXHueSatView* fullHueSatView() const { return fullHueSatView_; }
    HZXControlLabelView* titleLabel() const { return titleLabel_; }
    // Whether a single click waits for the double-click interval to pass.
    bool singleClickPending() const { return singleClickTimer_.isActive(); }
    // The swatch: a 29-point square centred above the 25-point strip at the bottom (widget coordinates).
    QRectF swatchRect() const;
    // How many times a value change asked for a repaint of the swatch.
    int swatchUpdates() const { return swatchUpdates_; }

    // Presenter of the "hue" and "saturation" parameters, told apart by name.
    void valueUpdated(double value, HZXParamScalar& param) override;

    // Mouse loop on the swatch.
    QWidget* mouseLoopView() override { return this; }
    void mouseLoopDidBegin(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveDragEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidReceiveUpEvent(QMouseEvent* event, QPointF location) override;
    void mouseLoopDidEnd() override;

    // Drags in a popup field.
    void handlePopupDragStart(HZXHueSatView& view, QMouseEvent* event, QPointF location) override;
    void handlePopupDragUpdate(HZXHueSatView& view, QMouseEvent* event, QPointF location) override;
    void handlePopupDragEnd(HZXHueSatView& view, QMouseEvent* event, QPointF location) override;

protected:
    void setup() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointF upwards(QPointF location) const { return {location.x(), height() - location.y()}; }
    void setHovering(bool hovering);
    void press(QMouseEvent* event, int clickCount);
    void saveInitialDragValues(QPointF location);
    void handleHueSatDragToLocation(QPointF location);
    void updateCommandKeyStatusForEvent(const QMouseEvent* event);
    void handleSingleClick();
    std::unique_ptr<HZXColorPickerPopupWindow> createPopup(QPointer<HZXHueSatView>& field);

    double hue_ = 0;
    double saturation_ = 1;
    double defaultHue_ = 0;
    double defaultSat_ = 1;
    HZXColorPickerController* controller_ = nullptr;
    bool commandKeyHeld_ = false;
    bool hovering_ = false;
    QPointF dragStartLocation_;
    double dragStartHue_ = 0;
    double dragStartSat_ = 0;
    QColor darkRimColor_;
    QColor lightRimColor_;
    QRVNMouseLoop* mouseLoop_ = nullptr;
    HZXControlLabelView* titleLabel_ = nullptr;
    std::unique_ptr<HZXColorPickerPopupWindow> quickEditWindow_;
    std::unique_ptr<HZXColorPickerPopupWindow> fullEditWindow_;
    QPointer<HZXHueSatView> quickHueSatView_;
    QPointer<HZXHueSatView> fullHueSatView_;
    // The gesture on the swatch: its press's click count, and whether it went past the drag threshold.
    int pressClickCount_ = 0;
    bool dragged_ = false;
    // The single click waiting for the double-click interval: where it was, on the screen and in the view.
    QTimer singleClickTimer_;
    QPoint singleClickGlobal_;
    QPointF singleClickView_;
    int swatchUpdates_ = 0;
};
