#pragma once
// What receives the engine's context presenter calls once the receiver has copied their values: address
// announcements (during the engine's creation, main thread) and the selected address (during its update,
// render queue). An implementation that changes state hops to the main thread first.

#include <cstdint>
#include <string>

class QRVNRCContextPresenterService {
public:
    virtual ~QRVNRCContextPresenterService() = default;
    virtual void addressRegistered(std::uint16_t address, std::string path) = 0;
    virtual void addressSelected(std::uint16_t address) = 0;
};
