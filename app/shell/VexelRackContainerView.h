#pragma once
// The rack area of the synth window: the engine's rack view and cable overlay, with the toolbar (logo,
// the BROWSE / KNOBS / PATCH switch, save, duplicate, remote-control and help buttons) and the browse panel
// above them. The buttons' actions are set by the window controller. GUI thread.

#include "engine/ui/HZXRackContainerView.h"

class QLabel;
class QRVNButtonSimple;
class QRVNSegmentedButton;
class QRVNToggleButton;

class VexelRackContainerView : public HZXRackContainerView {
public:
    explicit VexelRackContainerView(QWidget* parent = nullptr);

    QRVNSegmentedButton* navigationButtons() const { return navigationButtons_; }
    QRVNButtonSimple* saveButton() const { return saveButton_; }
    QRVNButtonSimple* duplicateButton() const { return duplicateButton_; }
    QRVNToggleButton* rcButton() const { return rcButton_; }
    QRVNButtonSimple* helpButton() const { return helpButton_; }

    // The browse panel, kept at the insets left 0, right 374, top 62, bottom 0.
    void setBrowseView(QWidget* view);
    QWidget* browseView() const { return browseView_; }
    static constexpr int kBrowseRightInset = 374;
    static constexpr int kBrowseTopInset = 62;

    // The remote-control button's image: a filled 16-point circle with a 3-point hole, 18 x 18.
    static QImage remoteControlImage();

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeToolbar();

    QLabel* logo_ = nullptr;
    QRVNSegmentedButton* navigationButtons_ = nullptr;
    QRVNButtonSimple* saveButton_ = nullptr;
    QRVNButtonSimple* duplicateButton_ = nullptr;
    QRVNToggleButton* rcButton_ = nullptr;
    QRVNButtonSimple* helpButton_ = nullptr;
    QWidget* browseView_ = nullptr;
};
