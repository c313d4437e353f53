#pragma once
// What receives the collections of a registration walk (the remote control): it registers the targets'
// senders with the engine and hands the collections to the remote-control interface. Main thread.

#include "engine/model/runtime/rc/HZXRCCollectionInfo.h"

#include <vector>

class HZXRCAddressSpaceRegistrar {
public:
    virtual ~HZXRCAddressSpaceRegistrar() = default;
    // The whole walk, in walk order, once per walk.
    virtual void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) = 0;
};
