/*
 * Joins two separately kept collections, reported endpoints and allowed ids, into rows on request,
 * so a permission outlives the removal of its endpoint.
 */
#include "remote_ui/midi/QRVNRCMidiEndpoints.h"

void QRVNRCMidiEndpoints::addEndpoint(const QRVNRCMidiEndpointInfo& info) {
    // A repeated id replaces the stored record, so a renamed endpoint still gives one row.
    endpoints_[info.endpointId] = info;
    notifyListeners();
}

void QRVNRCMidiEndpoints::removeEndpoint(std::int32_t endpointId) {
    endpoints_.erase(endpointId);
    notifyListeners();
}

std::vector<QRVNRCMidiEndpoint> QRVNRCMidiEndpoints::queryMidiEndpoints() const {
    std::vector<QRVNRCMidiEndpoint> rows;
    rows.reserve(endpoints_.size());
    for (const auto& [id, info] : endpoints_)
        rows.push_back(QRVNRCMidiEndpoint{info.name, id, allowedSources_.contains(id), info.isSource});
    return rows;
}

void QRVNRCMidiEndpoints::notifyListeners() {
    listeners_.notify([](QRVNRCMidiEndpointsListener& l) { l.endpointsUpdated(); });
}
