/*
 * Sends a new mapping to the engine as a dictionary; a failed send is logged and changes nothing
 * here.
 */
#include "engine/model/remote_control/HZXRCMidiMappings.h"

#include <spdlog/spdlog.h>

void HZXRCMidiMappings::createMapping(const QRVNRCMidiMapping& mapping) {
    if (!configDelegate_.addMidiMapping(mapping.intoDictionary())) {
        spdlog::warn("A remote-control mapping for address {} could not be sent to the engine", mapping.address);
    }
}
