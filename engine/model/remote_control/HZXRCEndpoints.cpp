/*
 * Allow and deny run the same steps without checking the previous state, so a repeated call is
 * sent and reported again.
 */
#include "engine/model/remote_control/HZXRCEndpoints.h"

void HZXRCEndpoints::allowEndpoint(std::int32_t endpointId) {
    inner_.allowEndpoint(endpointId);
    configDelegate_.allowSource(endpointId);
    if (changed_) {
        changed_();
    }
}

void HZXRCEndpoints::denyEndpoint(std::int32_t endpointId) {
    inner_.denyEndpoint(endpointId);
    configDelegate_.denySource(endpointId);
    if (changed_) {
        changed_();
    }
}
