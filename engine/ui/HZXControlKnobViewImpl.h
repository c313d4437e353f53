#pragma once
// The knob view of the rack: the knob widget (of the theme's knob class) with its title label and its
// value label along the bottom edge. Drags and resets go to the scalar parameter as drag events and reset
// commands; the knob only ever shows the values the parameter presents back (one frame later). The value
// label shows while the value changes and hides 0.8 s after the last change (a view without a title label
// keeps it showing). Installed as HZXControlKnobView's maker by HZXControlViews::install(). Main thread.

#include "engine/model/runtime/views/HZXControlKnobView.h"
#include "engine/model/runtime/views/HZXParamScalarDragEvent.h"
#include "engine/model/runtime/views/HZXScalarView.h"
#include "foundation/utils/QRVNOneShotTimer.h"
#include "widgets/knob/QRVNKnobDelegate.h"

#include <memory>

class HZXControlLabelView;
class QRVNKnob;

class HZXControlKnobViewImpl : public HZXControlKnobView, public QRVNKnobDelegate {
public:
    static constexpr double kValueLabelHideDelay = 0.8;

    explicit HZXControlKnobViewImpl(const HZXControlKnobViewOptions& options, QWidget* parent = nullptr);
    ~HZXControlKnobViewImpl() override;

    // HZXControlKnobView
    void setParam(const std::weak_ptr<HZXParamScalar>& param) override { param_ = param; }
    void showValueLabelWithAutohide() override;
    QWidget* knob() override;
    void valueUpdated(double value, HZXParamScalar& param) override;

    QRVNKnob* knobWidget() const { return knob_; }
    HZXControlLabelView* titleLabelView() const { return titleLabel_; }
    QWidget* valueLabelView() const { return valueLabel_; }
    long type() const { return type_; }
    bool isUsingCustomLabelView() const { return customValueLabel_; }
    bool showsTitleLabel() const { return showsTitleLabel_; }
    // The hide timer; tests give it a clock of their own.
    QRVNOneShotTimer& valueLabelTimer() { return valueLabelTimer_; }

    // Shows a presented value; refreshes the value label where it is on screen outside a drag.
    void setValue(double value);
    void setDefaultValue(double value);
    void updateValueLabel();
    void showValueLabel();
    void hideValueLabel();
    virtual void sendDragEvent(HZXParamScalarDragEvent event);
    // The built-in label's text for a value: typed, a percent as a share of the range.
    QString valueText(double value) const;

    void updateForNewLabel() override;

    // QRVNKnobDelegate
    void dragStartedForKnob(QRVNKnob* knob) override;
    void dragMovedForKnob(QRVNKnob* knob) override;
    void dragEndedForKnob(QRVNKnob* knob) override;
    void valueResetForKnob(QRVNKnob* knob) override;

private:
    void sendPhase(std::uint8_t phase);
    void showScalar(double value);

    std::weak_ptr<HZXParamScalar> param_;
    QRVNKnob* knob_ = nullptr;
    HZXControlLabelView* titleLabel_ = nullptr;
    QWidget* valueLabel_ = nullptr;
    HZXScalarView* valueScalar_ = nullptr;
    long type_ = 0;
    bool customValueLabel_ = false;
    bool showsTitleLabel_ = true;
    QRVNOneShotTimer valueLabelTimer_;
};
