#pragma once
// The MIDI endpoints the engine reported and the ids the user allowed as sources. GUI thread.

#include "remote_ui/midi/QRVNRCMidiEndpoint.h"
#include "remote_ui/midi/QRVNRCMidiEndpointInfo.h"
#include "remote_ui/midi/QRVNRCMidiEndpointsListener.h"
#include "remote_ui/rc/QRVNRCWeakList.h"

#include <vector>

class QRVNRCMidiEndpointsState {
public:
    virtual ~QRVNRCMidiEndpointsState() = default;
    virtual void addEndpointsListener(QRVNRCWeakRef<QRVNRCMidiEndpointsListener> listener) = 0;
    virtual void addEndpoint(const QRVNRCMidiEndpointInfo& info) = 0;
    virtual void removeEndpoint(std::int32_t endpointId) = 0;
    virtual void allowEndpoint(std::int32_t endpointId) = 0;
    virtual void denyEndpoint(std::int32_t endpointId) = 0;
    virtual std::vector<QRVNRCMidiEndpoint> queryMidiEndpoints() const = 0;
};
