#pragma once
// The rack window's "BROWSE" panel: the browse view, inset 10 points from the left and bottom, with a strip
// of module border below it and one to its left. The application shell makes it with the object that loads
// patches, hands it the library and learns from readyHandler when the page has shown the list (or has
// failed to, so the splash never waits on it). GUI thread.

#include "engine/ui/browser/HZXBrowsePanelDelegate.h"
#include "engine/ui/browser/HZXBrowsePanelViewDataDelegate.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/views/QRVNSetupView.h"

#include "engine/model/library/HZXLibrary.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class HZXBrowsePage;
class HZXBrowseView;
class HZXModuleBordersView;

class HZXBrowsePanelView : public QRVNSetupView, public HZXBrowsePanelViewDataDelegate {
public:
    // Made through QRVNSetupView::create<HZXBrowsePanelView>(delegate[, page, parent]).
    explicit HZXBrowsePanelView(HZXBrowsePanelDelegate* browsePanelDelegate = nullptr,
                                std::unique_ptr<HZXBrowsePage> page = nullptr, QWidget* parent = nullptr);
    ~HZXBrowsePanelView() override;

    HZXBrowseView* browseView() const { return browseView_.data(); }
    HZXBrowsePanelDelegate* browsePanelDelegate() const { return browsePanelDelegate_; }
    HZXLibrary* library() const { return library_.data(); }
    // Held weakly (a library destroyed first reads as none). Sends the full list.
    void setLibrary(HZXLibrary* library);
    void refreshData() override;
    // Called once, when the browse view has posted HZX_BROWSE_VIEW_READY_NOTIFICATION (at once when it has).
    void setReadyHandler(std::function<void()> handler);
    // Patch packages dropped on the page go here (the application's open-files path).
    void setOpenFilesHandler(std::function<void(const QStringList& paths)> handler);
    // Showing the panel puts the keyboard focus on the browse view.
    void setVisible(bool visible) override;

    HZXModuleBordersView* bottomStrip() const { return bottomStrip_; }
    HZXModuleBordersView* leftStrip() const { return leftStrip_; }

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStrips();

    HZXBrowsePanelDelegate* browsePanelDelegate_ = nullptr;
    std::unique_ptr<HZXBrowsePage> page_;
    QPointer<HZXLibrary> library_;  // a library destroyed first simply reads as none
    QPointer<HZXBrowseView> browseView_;
    HZXModuleBordersView* bottomStrip_ = nullptr;
    HZXModuleBordersView* leftStrip_ = nullptr;
    std::function<void()> readyHandler_;
    QRVNNotificationObservation readyObservation_;
};
