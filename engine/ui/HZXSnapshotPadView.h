#pragma once
// The snapshot pad's panel: the XY pad in its rounded frame and, in each corner, the slot number, an LED
// showing that slot's share of the blend (its bilinear weight through w (2 - w)) and a "Save" button
// (hidden unless saving is allowed). Disabled until a snapshot exists: "-" labels, dark LEDs, no puck.
// It is the pad controller's display; gestures and Save clicks go to its delegate. Corner i is slot i:
// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right. Main thread.
#include "engine/model/patch/HZXSnapshotPadDisplay.h"
#include "engine/ui/HZXSnapshotPadBorderView.h"
#include "engine/ui/HZXSnapshotPadViewDelegate.h"
#include "engine/ui/HZXSnapshotPadXYPadView.h"
#include "widgets/button/QRVNButtonDelegate.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class HZXControlLabelView;
class HZXSnapshotPadBorderView;
class HZXSnapshotPadXYPadView;
class QRVNButtonSimple;
class QRVNLEDView;
class QRVNMapping;

class HZXSnapshotPadView : public QWidget,
                           public HZXSnapshotPadDisplay,
                           public HZXSnapshotPadXYPadViewDelegate,
                           public QRVNButtonDelegate {
public:
    explicit HZXSnapshotPadView(QWidget* parent = nullptr);
    ~HZXSnapshotPadView() override;

    void setDelegate(HZXSnapshotPadViewDelegate* delegate);
    HZXSnapshotPadViewDelegate* delegate() const { return delegate_; }

    // HZXSnapshotPadDisplay.
    void setXValue(double x) override;
    void setYValue(double y) override;
    void setDisabled(bool disabled) override;
    void flashLEDForRecording(std::uint8_t slot) override;

    double xValue() const { return xValue_; }
    double yValue() const { return yValue_; }
    bool disabled() const { return disabled_; }
    bool savingAllowed() const { return savingAllowed_; }
    void setSavingAllowed(bool allowed);

    HZXSnapshotPadXYPadView* xyPadView() const { return xyPadView_.data(); }
    HZXSnapshotPadBorderView* borderView() const { return borderView_.data(); }
    const std::array<QRVNButtonSimple*, 4>& buttons() const { return buttons_; }
    const std::array<QRVNLEDView*, 4>& leds() const { return leds_; }
    const std::array<HZXControlLabelView*, 4>& labels() const { return labels_; }
    // Slot i's share of the blend at (x, y).
    static double weightForCorner(int index, double x, double y);
    // How many times the labels were set (a repeated disabled value sets nothing).
    int labelUpdates() const { return labelUpdates_; }

    QColor ledNormalColor, ledRecordColor;
    double ledRecordBrightness = 0.9;

    // The XY pad's delegate, passed on to this panel's delegate.
    void padPositionUpdatesFromViewStarted() override;
    void padPositionUpdatedFromView(double x, double y) override;
    void padPositionUpdatesFromViewComplete() override;
    // The Save buttons.
    void buttonClicked(QRVNButtonSimple* button) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addCornerControlsForIndex(int index);
    void updateStateForNewEnabledness();
    void updateLEDsForPadPosition();
    void updateLabels();
    void layOut();

    HZXSnapshotPadViewDelegate* delegate_ = nullptr;
    double xValue_ = 0, yValue_ = 0;
    bool disabled_ = true;
    bool savingAllowed_ = false;
    int labelUpdates_ = 0;
    std::shared_ptr<QRVNMapping> ledMapping_;
    QPointer<HZXSnapshotPadXYPadView> xyPadView_;
    QPointer<HZXSnapshotPadBorderView> borderView_;
    std::array<QRVNButtonSimple*, 4> buttons_{};
    std::array<QRVNLEDView*, 4> leds_{};
    std::array<HZXControlLabelView*, 4> labels_{};
};
