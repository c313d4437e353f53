#pragma once
// The snapshot pad module: hosts the engine's pad controller (its "x", "y" and "snapshotStatus"
// params, its save nodes) and the pad's panel in its single view. The panel shows with its Save
// buttons on the knobs panel, without them on the browse panel, and not at all on the patch panel.
// Patches stored before version 5 come up with the pad on. No ports, no per-frame work.
// Setup, views and panel changes on the main thread; copyInfo* on the render queue.
#include "app/modules/base/VexelModuleController.h"

#include "engine/ui/HZXSnapshotPadView.h"

#include <QPointer>

#include <atomic>
#include <memory>

class HZXSnapshotPad;

class VexelSnapshotPad : public VexelModuleController {
public:
    VexelSnapshotPad();
    ~VexelSnapshotPad() override;

    int numberOfViews() const override { return 1; }
    QString displayName() const override { return QStringLiteral("Snapshots"); }
    QSize frameSizeForViewNumber(int) const override { return {373, 307}; }

    void setup() override;
    void copyInfoToCore() override;
    // The pad takes the core's pad (presenter, position and status) when its patch becomes the working patch.
    void didJoinWorkingPatch() override;
    void copyInfoFromCore() override;
    void showViewsForPanel(int panel) override;
    void addViewsToContainer(QWidget* container) override;
    void positionControlsInViewNumber(int viewNumber) override;
    void upgradeModuleToPatchVersion(std::int32_t currentVersion) override;

    std::shared_ptr<HZXSnapshotPad> pad() const { return pad_.load(); }
    HZXSnapshotPadView* padView() const { return padView_.data(); }

private:
    std::atomic<std::shared_ptr<HZXSnapshotPad>> pad_;
    QPointer<HZXSnapshotPadView> padView_;
    std::unique_ptr<HZXSnapshotPadViewDelegate> padViewDelegate_;
};
