#pragma once
// The one object through which the application and the renderer use remote control. It owns the engine (from
// its creation until cleanup), its target registrar and configuration sender, and the user-interface glue,
// which its creator supplies through a factory. The synth window controller creates it, gives it the rack's
// root control node and the window, loads and saves its settings and forwards its commands and the rack's
// patch-load hooks; the renderer pumps it once per frame (through a forwarder, holding it weakly) and cleans
// it up at shutdown.
//
// Threads: update on the render queue; cleanup in the renderer's shutdown handshake, after its timer stopped;
// everything else on the main thread.

#include "engine/legacy_mappings/LegacyMappingStore.h"
#include "engine/model/remote_control/HZXAllowedMidiSourcesFile.h"
#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "engine/model/remote_control/HZXRemoteControlDelegate.h"
#include "engine/model/remote_control/HZXRemoteControlUIDelegate.h"
#include "engine/model/remote_control/HZXRemoteControlUserInterface.h"
#include "engine/model/runtime/rc/HZXRCAddressSpaceRegistrar.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/rc/HZXRCTargetRegistrarWrapper.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

class HZXRemoteControl : public HZXRemoteControlUIDelegate,
                         public HZXRCAddressSpaceRegistrar,
                         public std::enable_shared_from_this<HZXRemoteControl> {
public:
    using UserInterfaceFactory =
        std::function<std::unique_ptr<HZXRemoteControlUserInterface>(HZXRemoteControlUIDelegate& delegate, HZXRCConfigSenderWrapper& config)>;

    struct Options {
        // Where the allowed sources live; the standard place unless set.
        std::optional<std::filesystem::path> allowedSourcesFile;
        // Installs the legacy mapping file as the engine's persistence before the engine is made (on by default).
        bool installMappingStore = true;
        // From the last change of the allowed sources to their write; a second unless set.
        std::chrono::milliseconds allowedSourcesSaveDelay{1000};
    };

    // Builds everything in order: the configuration sender wrapper, the glue, the engine with the glue's
    // presenter records (the engine announces every address during this call), the registrar, then the
    // configuration sender's handle.
    static std::shared_ptr<HZXRemoteControl> create(std::weak_ptr<HZXRemoteControlDelegate> delegate,
                                                    const UserInterfaceFactory& makeUserInterface, Options options);
    static std::shared_ptr<HZXRemoteControl> create(std::weak_ptr<HZXRemoteControlDelegate> delegate,
                                                    const UserInterfaceFactory& makeUserInterface) {
        return create(std::move(delegate), makeUserInterface, Options());
    }
    ~HZXRemoteControl() override;

    void setParentWindow(QWidget* window);
    // Stored, not owned.
    void setRootNode(const HZXRCLegacyNodeAdapter::Ref& node) { rootNode_ = node; }

    // Allowed sources: read once at start-up; written about a second after each change (so a crash loses at
    // most that second), and when the synth window closes (at once, a write still waiting included).
    void loadSettings();
    void saveSettings();
    // A write of the allowed sources is waiting for its time.
    bool allowedSourcesSavePending() const;
    // Every settings file kept aside in this run because it did not read (mappings, sources), for the message
    // at start-up.
    const std::vector<std::filesystem::path>& filesKeptAside() const { return filesKeptAside_; }

    // Render queue, once per frame before the core's update: the engine's update and, when it produced
    // messages, the drain of the whole tree into the actions. Nothing after cleanup.
    void update();
    // Frees the engine (which saves the mappings once); later updates do nothing.
    void cleanup();
    bool hasEngine() const { return wrapped_.load(std::memory_order_acquire) != nullptr; }

    void toggleEditMode() { updateRCMode(!isInRCMode()); }
    void updateRCMode(bool on) { on ? enterRCMode() : leaveRCMode(); }
    // Both run in full on every call.
    void enterRCMode();
    void leaveRCMode();
    bool isInRCMode() const;

    // The rack's patch-load hooks.
    void willLoadPatch() { leaveRCMode(); }
    void didLoadPatch();

    // The registration walk's records: each target's sender registered under its path, then handed to the glue.
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override;
    // The glue's popup closed: leave the mode, then tell the delegate.
    void rcPopupClosed() override;

    void clearMidiMappings() { configSender_.removeAllMidiMappings(); }
    void setMappingModeEnabled(bool) {}

    std::optional<std::filesystem::path> midiDirectory() const { return HZXAllowedMidiSourcesFile::midiDirectory(); }
    const std::optional<std::filesystem::path>& allowedMidiSourcesFileUrl() const { return sourcesFile_.file(); }

    HZXRCConfigSenderWrapper& configSender() { return configSender_; }
    HZXRemoteControlUserInterface* userInterface() const { return ui_.get(); }

private:
    HZXRemoteControl(std::weak_ptr<HZXRemoteControlDelegate> delegate, Options options);
    // The glue's report of an allowed or denied source: the write is (re)scheduled, unless the sources are loading.
    void allowedSourcesChanged();

    std::weak_ptr<HZXRCLegacyNodeAdapter> rootNode_;
    std::weak_ptr<HZXRemoteControlDelegate> delegate_;
    HZXRCConfigSenderWrapper configSender_;
    std::unique_ptr<HZXRemoteControlUserInterface> ui_;
    std::atomic<HZXRCSystem*> wrapped_{nullptr};
    std::unique_ptr<HZXRCTargetRegistrarWrapper> targetRegistrar_;
    HZXAllowedMidiSourcesFile sourcesFile_;
    std::shared_ptr<vexel_legacy_rc_mappings::LegacyMappingStore> mappingStore_;
    std::vector<std::filesystem::path> filesKeptAside_;
    std::unique_ptr<QTimer> sourcesSave_;  // single shot, the save delay
    bool loadingSources_ = false;
};
