#pragma once
// The synth window's remote control: owns the facade (made with its user-interface glue, after the overlay
// makers are installed so every control view the rack builds gets its overlay), keeps the toolbar button in
// step with the mode, asks before removing every mapping, and is the renderer's remote control (held weakly
// there): each frame's update on the render queue, the cleanup in the renderer's shutdown handshake. The window
// controller forwards its commands, the rack's patch-load hooks, the window's miniaturising and the settings'
// load and save, and names the settings files kept aside at start-up in its one message. GUI thread, except
// update and cleanup.

#include "engine/model/remote_control/HZXRemoteControlDelegate.h"
#include "engine/render/renderer/HZXRendererRemoteControl.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

class HZXRemoteControl;
class QMessageBox;
class QRVNButtonSimple;

class VexelRemoteControl : public HZXRendererRemoteControl,
                           public HZXRemoteControlDelegate,
                           public std::enable_shared_from_this<VexelRemoteControl> {
public:
    static constexpr const char* kRemoveAllMessage = "Are you sure you want to remove all Remote Control Mappings?";

    // The facade with its glue, the popup placed against the window.
    static std::shared_ptr<VexelRemoteControl> create(QWidget* window);
    ~VexelRemoteControl() override;

    void setRootNode(const HZXRCLegacyNodeAdapter::Ref& node);
    // The toolbar button: it mirrors the mode from now on.
    void setButton(QRVNButtonSimple* button);

    void loadSettings();
    void saveSettings();
    // Every settings file kept aside in this run because it did not read (the start-up message names them).
    std::vector<std::filesystem::path> filesKeptAside() const;

    void toggleEditMode();
    // The remove-all alert: only "Remove" removes.
    void askToRemoveAllMappings(QWidget* window);
    void willLoadPatch();
    void didLoadPatch();
    void windowWillMiniaturize();
    void updateMappingButtonState();

    // HZXRendererRemoteControl.
    void update() override;
    void cleanup() override;
    // HZXRemoteControlDelegate.
    void rcPopupClosed() override { updateMappingButtonState(); }

    const std::shared_ptr<HZXRemoteControl>& remoteControl() const { return remote_; }
    QMessageBox* removeAllAlert() const { return removeAllAlert_; }

private:
    VexelRemoteControl() = default;

    std::shared_ptr<HZXRemoteControl> remote_;
    QPointer<QRVNButtonSimple> button_;
    QPointer<QMessageBox> removeAllAlert_;
};
