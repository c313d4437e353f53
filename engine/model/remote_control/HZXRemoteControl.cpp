/*
 * Ties the engine, an optional user interface and the allowed-sources file into one lifetime. The
 * interface is built before the engine, because the engine takes the interface's receiver records
 * as it is made; the registrar and sender handles are then fetched from the new engine. The engine
 * pointer is atomic and swapped for null when it is given up, so cleanup and the destructor never
 * free the same engine twice. Without an interface the engine still runs and the interface steps
 * are skipped.
 */
#include "engine/model/remote_control/HZXRemoteControl.h"

#include "engine/model/runtime/rc/HZXRCLegacyNodeToRegistrarAdapter.h"

#include <QTimer>

#include <spdlog/spdlog.h>

HZXRemoteControl::HZXRemoteControl(std::weak_ptr<HZXRemoteControlDelegate> delegate, Options options)
    : delegate_(std::move(delegate)),
      sourcesFile_(options.allowedSourcesFile ? HZXAllowedMidiSourcesFile(options.allowedSourcesFile)
                                              : HZXAllowedMidiSourcesFile::standard()),
      sourcesSave_(std::make_unique<QTimer>()) {
    sourcesSave_->setSingleShot(true);
    sourcesSave_->setInterval(options.allowedSourcesSaveDelay);
    // Capturing this is enough: the timer belongs to this object, and its connection ends with it.
    QObject::connect(sourcesSave_.get(), &QTimer::timeout, [this] { saveSettings(); });
}

std::shared_ptr<HZXRemoteControl> HZXRemoteControl::create(std::weak_ptr<HZXRemoteControlDelegate> delegate,
                                                           const UserInterfaceFactory& makeUserInterface, Options options) {
    const bool installStore = options.installMappingStore;
    // The constructor is private, so make_shared cannot reach it. The shared pointer has to exist
    // before the callbacks below take weak ones from it.
    std::shared_ptr<HZXRemoteControl> remote(new HZXRemoteControl(std::move(delegate), std::move(options)));
    HZXRemoteControl& self = *remote;

    // An empty factory and one that returns null both leave ui_ null. The interface gets a
    // reference to configSender_ here, although its engine handle is set only at the end of this
    // function.
    if (makeUserInterface) {
        self.ui_ = makeUserInterface(self, self.configSender_);
    }
    if (self.ui_) {
        std::weak_ptr<HZXRemoteControl> weak = remote;
        // This object owns the interface, so a strong pointer in the interface's handler would
        // form a cycle and neither would be freed.
        self.ui_->setAllowedMidiSourcesChanged([weak] {
            if (auto strong = weak.lock()) {
                strong->allowedSourcesChanged();
            }
        });
    }
    // These stay zeroed when there is no interface, and the engine is created with them as they
    // are.
    ContextPresenterReceiverInfo context{};
    MidiPresenterReceiverInfo midi{};
    if (self.ui_) {
        context = self.ui_->contextPresenterReceiverInfo();
        midi = self.ui_->midiPresenterReceiverInfo();
    }
    if (installStore) {
        // The mappings load while the engine is made, on this thread; a file kept aside is remembered.
        std::weak_ptr<HZXRemoteControl> weak = remote;
        vexel_legacy_rc_mappings::LegacyMappingStore::Options storeOptions;
        storeOptions.unreadable_file_kept = [weak](const vexel_legacy_rc_mappings::UnreadableFileKept& kept) {
            if (auto strong = weak.lock()) {
                strong->filesKeptAside_.push_back(kept.kept_as);
            }
        };
        self.mappingStore_ = vexel_legacy_rc_mappings::installLegacyMappingStore(std::move(storeOptions));
    }
    HZXRCSystem* system = nullptr;
    hzx_rc_system_create(&system, context, midi);
    // The release store pairs with the acquire load in update, so a render thread that sees the
    // pointer also sees the finished engine.
    self.wrapped_.store(system, std::memory_order_release);
    HZXRCTargetRegistrar* registrar = nullptr;
    hzx_rc_system_get_target_registrar(system, &registrar);
    self.targetRegistrar_ = std::make_unique<HZXRCTargetRegistrarWrapper>(HZXRCTargetRegistrarHandle(registrar));
    HZXRCConfigSender* config = nullptr;
    hzx_rc_system_get_config_sender(system, &config);
    self.configSender_.setConfigSender(config);
    return remote;
}

// Members are destroyed after this body, so ui_ can still answer the pending save and
// mappingStore_ still exists while the engine is freed.
HZXRemoteControl::~HZXRemoteControl() {
    // A change still waiting for its write is written now.
    if (sourcesSave_->isActive()) {
        saveSettings();
    }
    // Without a cleanup (no renderer ran), the engine still goes, and saves its mappings.
    hzx_rc_system_free(wrapped_.exchange(nullptr, std::memory_order_acq_rel));
}

void HZXRemoteControl::setParentWindow(QWidget* window) {
    if (ui_) {
        ui_->setParentWindow(window);
    }
}

void HZXRemoteControl::loadSettings() {
    const HZXAllowedMidiSourcesFile::LoadResult loaded = sourcesFile_.load();
    if (loaded.keptAside) {
        filesKeptAside_.push_back(*loaded.keptAside);
    }
    if (ui_) {
        // What is read is on disk already: allowing it writes nothing.
        loadingSources_ = true;
        // Each allowed id reports back through allowedSourcesChanged before this call returns, so
        // setting the flag around it holds all of those reports back.
        ui_->setAllowedMidiSources(loaded.endpointIds);
        loadingSources_ = false;
    }
}

// Every change restarts the single-shot timer, so a burst ends in one write. With a delay of 1000
// ms, changes at 0, 400 and 900 ms are written together at about 1900 ms.
void HZXRemoteControl::allowedSourcesChanged() {
    if (loadingSources_ || !sourcesFile_.file()) {
        return;
    }
    sourcesSave_->start();  // from the last change
}

bool HZXRemoteControl::allowedSourcesSavePending() const { return sourcesSave_->isActive(); }

void HZXRemoteControl::saveSettings() {
    // A direct save also covers a waiting one, so the timer is stopped to avoid a second write of
    // the same list.
    sourcesSave_->stop();
    // Without an interface there is no list to ask for; returning leaves the file as it is instead
    // of writing an empty one.
    if (!sourcesFile_.file() || !ui_) {
        return;
    }
    std::vector<HZXAllowedMidiSource> sources;
    for (const HZXRemoteControlEndpoint& endpoint : ui_->queryAllowedMidiSources()) {
        sources.push_back({endpoint.endpointId, endpoint.name});
    }
    sourcesFile_.save(sources);
}

void HZXRemoteControl::update() {
    HZXRCSystem* system = wrapped_.load(std::memory_order_acquire);
    if (!system || !hzx_rc_update(system)) {
        return;
    }
    if (const HZXRCLegacyNodeAdapter::Ref root = rootNode_.lock()) {
        root->checkRecursivelyForMessages();
    }
}

void HZXRemoteControl::cleanup() {
    if (ui_) {
        ui_->cleanup();
    }
    // The swap stops later updates but does not wait for one that has already loaded the pointer,
    // so updates must have ended before this call.
    hzx_rc_system_free(wrapped_.exchange(nullptr, std::memory_order_acq_rel));
}

void HZXRemoteControl::enterRCMode() {
    if (ui_) {
        ui_->enterRCMode();
    }
    configSender_.enableMidiLearn();
}

void HZXRemoteControl::leaveRCMode() {
    if (ui_) {
        ui_->leaveRCMode();
    }
    configSender_.disableMidiLearn();
}

bool HZXRemoteControl::isInRCMode() const { return ui_ && ui_->isInRCMode(); }

void HZXRemoteControl::didLoadPatch() {
    if (ui_) {
        ui_->unregisterOverlayViews();
    }
    const HZXRCLegacyNodeAdapter::Ref root = rootNode_.lock();
    if (!root) {
        return;
    }
    // The adapter walks the node tree and hands what it finds to this object as the registrar,
    // which leads to registerCollections.
    HZXRCLegacyNodeToRegistrarAdapter adapter(std::static_pointer_cast<HZXRCAddressSpaceRegistrar>(shared_from_this()));
    adapter.buildWithNodeAdapter(root);
}

void HZXRemoteControl::registerCollections(const std::vector<HZXRCCollectionInfo>& collections) {
    for (const HZXRCCollectionInfo& collection : collections) {
        for (const HZXRCTargetInfo& target : collection.targets) {
            // A target without a sender, or whose sender gives no clone, is logged and skipped.
            // The other targets go on, and the interface still receives the full collections. The
            // clone lives only until the end of this pass.
            const std::unique_ptr<HZXRCMessageSenderWrapper> clone = target.sender ? target.sender->cloned() : nullptr;
            if (!clone) {
                spdlog::error("[ERROR]: Sender not registered for remote control path {}", target.path.toStdString());
                continue;
            }
            targetRegistrar_->registerSender(clone.get(), target.path);
        }
    }
    if (ui_) {
        ui_->registerCollections(collections);
    }
}

void HZXRemoteControl::rcPopupClosed() {
    leaveRCMode();
    if (const auto delegate = delegate_.lock()) {
        delegate->rcPopupClosed();
    }
}
