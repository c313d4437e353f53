#pragma once
// Shows and hides the two rack-end cheeks of the synth window and keeps them against it as it moves or
// resizes. The choice is kept under "VexelHideSidePanels" (true: hidden); the "Show Side Panels" item shows
// it. The cheeks are made on first show and kept. GUI thread.

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/shell/VexelRackEndPanel.h"

class VexelSidePanelsManager : public QObject {
public:
    static constexpr const char* kHideSidePanelsKey = "VexelHideSidePanels";

    VexelSidePanelsManager(QWidget* window, QAction* menuItem);
    ~VexelSidePanelsManager() override;

    bool showSidePanels() const { return showSidePanels_; }
    void setShowSidePanels(bool show);
    void toggleShowSidePanels() { setShowSidePanels(!showSidePanels_); }
    void createSidePanels();
    // Hides the cheeks without changing the stored choice.
    void hideSidePanels();

    VexelRackEndPanel* sidePanelLeft() const { return left_; }
    VexelRackEndPanel* sidePanelRight() const { return right_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showSidePanels_ = false;
    QPointer<QWidget> window_;
    QPointer<QAction> menuItem_;
    QPointer<VexelRackEndPanel> left_;
    QPointer<VexelRackEndPanel> right_;
};
