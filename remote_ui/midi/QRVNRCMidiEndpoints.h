#pragma once
// The plain endpoint store. The allowed set may name endpoints that are not there (yet): an endpoint shows
// as enabled from the moment it appears. Adding and removing endpoints tell the listeners (removing an
// unknown id too); allowing and denying tell nobody. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEndpointsState.h"

#include <map>
#include <set>

class QRVNRCMidiEndpoints : public QRVNRCMidiEndpointsState {
public:
    void addEndpointsListener(QRVNRCWeakRef<QRVNRCMidiEndpointsListener> listener) override { listeners_.add(std::move(listener)); }
    void addEndpoint(const QRVNRCMidiEndpointInfo& info) override;
    void removeEndpoint(std::int32_t endpointId) override;
    void allowEndpoint(std::int32_t endpointId) override { allowedSources_.insert(endpointId); }
    void denyEndpoint(std::int32_t endpointId) override { allowedSources_.erase(endpointId); }
    // One row per known endpoint, sources and destinations alike, by ascending id.
    std::vector<QRVNRCMidiEndpoint> queryMidiEndpoints() const override;

    void notifyListeners();
    const std::set<std::int32_t>& allowedSources() const { return allowedSources_; }

private:
    std::map<std::int32_t, QRVNRCMidiEndpointInfo> endpoints_;
    std::set<std::int32_t> allowedSources_;
    QRVNRCWeakList<QRVNRCMidiEndpointsListener> listeners_;
};
