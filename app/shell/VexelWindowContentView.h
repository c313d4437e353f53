#pragma once
// The synth window's content: the title bar, the rack area with its toolbar, the preview at the top right
// of the rack area, the bordered panels of the toolbar (behind the rack area) and of the preview (above
// it), and the window's rounded frame. Patch packages (".vexelPatch" folders) dragged over it
// light the frame in the selection colour; dropped, they go to the open-files handler with every other file
// of the drop. GUI thread.

#include "engine/ui/HZXCornerRadii.h"
#include "engine/ui/HZXEdgeBools.h"
#include "foundation/views/QRVNSetupView.h"

#include <QStringList>

#include <functional>
#include <memory>

class HZXMainPreviewView;
class QRVNTitleBarView;
class VexelModuleContainerView;
class VexelRackContainerView;

class VexelWindowContentView : public QRVNSetupView {
public:
    static constexpr int kTitleBarHeight = 26;
    static constexpr int kPreviewWidth = 352;
    static constexpr int kPreviewHeight = 264;
    static constexpr int kPreviewRightInset = 13;

    explicit VexelWindowContentView(QWidget* parent = nullptr);
    ~VexelWindowContentView() override;

    QRVNTitleBarView* titleBar() const { return titleBar_; }
    VexelRackContainerView* containerView() const { return containerView_; }
    VexelModuleContainerView* toolbarPanel() const { return toolbarPanel_; }
    VexelModuleContainerView* previewPanel() const { return previewPanel_; }
    const std::shared_ptr<HZXMainPreviewView>& previewView() const { return previewView_; }
    QWidget* previewContainer() const { return previewContainer_; }
    bool isDropTarget() const { return isDropTarget_; }
    void setIsDropTarget(bool target);

    // Receives the dropped packages; answers whether it took them.
    void setOpenFiles(std::function<bool(const QStringList&)> openFiles) { openFiles_ = std::move(openFiles); }

    // The local folders among the URLs whose name ends in the patch extension.
    static QStringList patchPackagePaths(const QList<QUrl>& urls);
    // The local files among the URLs named "*.zip": archives of patch packages, as an export writes them.
    static QStringList patchArchivePaths(const QList<QUrl>& urls);
    // What a drop hands to the open-files handler: every local file among the URLs when at least one is a
    // patch package or an archive of them, else nothing.
    static QStringList droppedFilePaths(const QList<QUrl>& urls);

protected:
    void setup() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutChildren();
    VexelModuleContainerView* backgroundPanel(const QRect& frame, HZXEdgeBools borders, HZXEdgeBools gutters, HZXCornerRadii radii);

    QRVNTitleBarView* titleBar_ = nullptr;
    VexelRackContainerView* containerView_ = nullptr;
    VexelModuleContainerView* toolbarPanel_ = nullptr;
    VexelModuleContainerView* previewPanel_ = nullptr;
    std::shared_ptr<HZXMainPreviewView> previewView_;
    QWidget* previewContainer_ = nullptr;
    bool isDropTarget_ = false;
    std::function<bool(const QStringList&)> openFiles_;
};
