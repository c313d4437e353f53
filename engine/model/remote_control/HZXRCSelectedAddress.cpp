/*
 * The local selection changes before the engine is told, and the forwarding call's outcome is not
 * looked at.
 */
#include "engine/model/remote_control/HZXRCSelectedAddress.h"

void HZXRCSelectedAddress::selectAddress(std::uint16_t address) {
    inner_.selectAddress(address);
    configDelegate_.setSelectedAddress(address);
}

void HZXRCSelectedAddress::clearSelectedAddress() {
    inner_.clearSelectedAddress();
    configDelegate_.clearSelectedAddress();
}
