#pragma once
// The object layer's handle on the parameter core: one per rack, made by the rack controller. Parameters,
// ports and the snapshot pad create and release entity ids, create and delete core parameters, set their
// attributes and read values through it on the render queue, and post user-interface and remote-control
// events from any thread. The core answers during update(): each presented value goes to the presenter
// registered for its id (on the render queue), snapshot-pad messages go to the pad on the main queue, and
// each undo request of the core becomes one keep-first step of the undo manager.
//
// Threads: update, the accessors, registerPresenter and the delete/create calls run on the render queue
// (the core context is not synchronised); sendUIEvent, sendRCEvent and the undo requests from any thread;
// handleUndoRequest and handleRedoRequest on the main thread (the undo manager calls them).
// After cleanup every operation does nothing and reads give 0.

#include "engine/core/hzx_core.h"
#include "engine/core/hzx_records.h"
#include "engine/model/runtime/core/HZXCorePresenterReceiver.h"
#include "engine/model/runtime/core/HZXCorePresenters.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

class HZXCore final : public HZXCorePresenterService, public std::enable_shared_from_this<HZXCore> {
public:
    // Use create(): undo steps hold the bridge as their target.
    HZXCore();
    ~HZXCore() override;
    static std::shared_ptr<HZXCore> create();

    HZXCore(const HZXCore&) = delete;
    HZXCore& operator=(const HZXCore&) = delete;

    // Applies the queued events; the core calls back through the presenter channel during this call.
    void update();
    // Frees the event sender, then the context. Once; later calls do nothing.
    void cleanup();
    bool isCleanedUp() const { return context_ == nullptr; }

    // Entity ids. Each id taken must be released exactly once, after whatever used it was deleted.
    std::uint16_t createEntityId();
    void releaseEntityId(std::uint16_t entityId);

    void registerPresenter(const std::shared_ptr<HZXCoreParamNumberPresenter>& presenter, std::uint16_t entityId);
    void deleteParamNumber(std::uint16_t entityId);
    void createParamVec2(std::uint16_t vec2Id, std::uint16_t xId, std::uint16_t yId, const QString& displayName);
    void deleteParamVec2(std::uint16_t vec2Id);

    void setSnapshotPadPresenter(const std::shared_ptr<HZXCoreSnapshotPadPresenter>& presenter);
    void removeSnapshotPadPresenter();
    // Lets go of the pad presenter only when it is `presenter` or already gone: a pad going away after the
    // next patch's pad took its place (a live patch switch) leaves the new one in place.
    void removeSnapshotPadPresenter(const HZXCoreSnapshotPadPresenter* presenter);

    void sendUIEvent(HZXUIEvent event);
    void sendRCEvent(HZXRCEvent event);
    // Clears the core's undo history (request 2); after each patch load.
    void resetUndoManager();

    double getParamNumberValue(std::uint16_t entityId) const;
    void setParamNumberValue(std::uint16_t entityId, double value);
    void setParamNumberDefaultValue(std::uint16_t entityId, double value);
    void setParamNumberMutationProbability(std::uint16_t entityId, double value);
    // The minimum is written first, then the maximum.
    void setParamNumberMinAndMaxValue(std::uint16_t entityId, double min, double max);
    double getParamNumberSnapshotValue(std::uint16_t entityId, std::uint8_t slot) const;
    // Slots 0, 1, 2, 3 in that order.
    void setParamNumberSnapshotValues(std::uint16_t entityId, double first, double second, double third, double fourth);

    std::uint8_t getSnapshotStatus() const;
    // x read first, then y.
    HZXPoint getSnapshotPadPosition() const;
    // The status, then the position.
    void setSnapshotStatusAndPadPosition(std::uint8_t status, HZXPoint position);

    // The presenter service (render queue).
    void presentUpdate(HZXUpdate update) override;
    void registerUndo(HZXUndoAction action) override;

    // Undo entry points (main thread).
    void handleUndoRequest();
    void handleRedoRequest();
    void registerUndoWithCocoa(std::optional<QString> name);
    void registerRedoWithCocoa(std::optional<QString> name);
    // The stored display name of an id, or "Parameter".
    QString getParamDisplayName(std::uint16_t entityId) const;
    // The undo menu's name for an undo action, built from the names known at that moment; none for kinds
    // above 6.
    std::optional<QString> undoActionName(HZXUndoAction action) const;

    HZXCoreContext* wrapped() const { return context_; }
    HZXCoreEventSender* eventSender() const { return eventSender_; }
    HZXCorePresenterReceiver& presenterReceiver() { return *presenterReceiver_; }

private:
    void sendUndoRequest(std::uint8_t request);
    void registerCoreStep(std::optional<QString> name, bool redo);

    HZXCoreContext* context_ = nullptr;
    HZXCoreEventSender* eventSender_ = nullptr;
    std::unique_ptr<HZXCorePresenterReceiver> presenterReceiver_;

    // Written on the render queue, read there and (names) by the undo naming; the lock keeps a stray
    // call from another thread from tearing the maps.
    mutable std::mutex tablesMutex_;
    std::unordered_map<std::uint16_t, QString> paramDisplayNames_;
    std::unordered_map<std::uint16_t, std::weak_ptr<HZXCoreParamNumberPresenter>> paramNumbers_;
    std::weak_ptr<HZXCoreSnapshotPadPresenter> snapshotPad_;
};
