#pragma once
// The MIDI endpoints of the remote-control interface, with the allowed sources mirrored to the engine:
// allowing or denying a source is recorded here, then sent on, then told to the changed handler (which has the
// allowed sources saved). The endpoints themselves come from the engine's reports (the MIDI presenter). GUI thread.

#include "engine/model/remote_control/HZXRCConfigSenderWrapper.h"
#include "remote_ui/midi/QRVNRCMidiEndpoints.h"

#include <functional>

class HZXRCEndpoints : public QRVNRCMidiEndpointsState {
public:
    // The configuration sender outlives this object.
    explicit HZXRCEndpoints(HZXRCConfigSenderWrapper& configDelegate) : configDelegate_(configDelegate) {}

    void allowEndpoint(std::int32_t endpointId) override;
    void denyEndpoint(std::int32_t endpointId) override;
    // Called after every allow and deny; none unless set.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    void addEndpointsListener(QRVNRCWeakRef<QRVNRCMidiEndpointsListener> listener) override {
        inner_.addEndpointsListener(std::move(listener));
    }
    void addEndpoint(const QRVNRCMidiEndpointInfo& info) override { inner_.addEndpoint(info); }
    void removeEndpoint(std::int32_t endpointId) override { inner_.removeEndpoint(endpointId); }
    std::vector<QRVNRCMidiEndpoint> queryMidiEndpoints() const override { return inner_.queryMidiEndpoints(); }

    const QRVNRCMidiEndpoints& inner() const { return inner_; }

private:
    QRVNRCMidiEndpoints inner_;
    HZXRCConfigSenderWrapper& configDelegate_;
    std::function<void()> changed_;
};
