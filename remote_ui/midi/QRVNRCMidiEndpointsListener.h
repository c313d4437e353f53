#pragma once
// Hears that the known endpoints changed. GUI thread.

class QRVNRCMidiEndpointsListener {
public:
    virtual ~QRVNRCMidiEndpointsListener() = default;
    virtual void endpointsUpdated() = 0;
};
