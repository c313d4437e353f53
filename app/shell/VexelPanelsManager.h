#pragma once
// Switches the rack area between the patch browser (0), the knobs (1) and the patch cables (2): from the
// toolbar's switch, Tab (knobs <-> patch) and Shift-Tab (browser <-> the last edit panel shown), and patch
// events (a patch load keeps the panel, an import that is not silent shows the browser). The choice is
// kept under "CurrentPanel"; a stored value outside 0 to 2 reads as the browser. Every change posts
// "VexelShowPanelChange" {"panel": n}. GUI thread.

#include "foundation/extensions/QRVNNotificationCenter.h"
#include "widgets/button/QRVNSegmentedButton.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

using VexelPanel = std::int64_t;
inline constexpr VexelPanel VexelPanelBrowse = 0;
inline constexpr VexelPanel VexelPanelKnobs = 1;
inline constexpr VexelPanel VexelPanelPatch = 2;

inline constexpr const char* VexelShowPanelChangeNotification = "VexelShowPanelChange";

class VexelPanelsManager : public QObject, public QRVNSegmentedButtonDelegate {
public:
    static constexpr const char* kCurrentPanelKey = "CurrentPanel";

    VexelPanelsManager();
    ~VexelPanelsManager() override;

    void setBrowseView(QWidget* view);
    void setOverlayView(QWidget* view) { overlayView_ = view; }
    void setNavigationButtons(QRVNSegmentedButton* buttons) { navigationButtons_ = buttons; }

    VexelPanel currentPanel() const { return currentPanel_; }
    VexelPanel lastUsedEditPanel() const { return lastUsedEditPanel_; }
    void setCurrentPanel(VexelPanel panel);
    void switchBetweenBrowsePanelAndLastUsedEditPanels();
    void switchBetweenKnobAndPatchPanels();

    // QRVNSegmentedButtonDelegate.
    void buttonSelectedIndex(QRVNSegmentedButton* button, std::uint64_t index) override;

private:
    // Moves the focus from a widget of the browse view, when the view is hidden, to the window.
    void keepFocusOutOfHiddenBrowseView(QWidget* focus);
    void keyWasPressedGlobally(const QRVNNotification& notification);

    VexelPanel currentPanel_ = VexelPanelBrowse;
    VexelPanel lastUsedEditPanel_ = VexelPanelKnobs;
    VexelPanel savedPanelType_ = VexelPanelBrowse;
    QPointer<QWidget> browseView_;
    bool watchingFocus_ = false;
    QPointer<QWidget> overlayView_;
    QPointer<QRVNSegmentedButton> navigationButtons_;
    std::vector<QRVNNotificationObservation> observations_;
};
