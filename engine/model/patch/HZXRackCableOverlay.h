#pragma once
// The cable overlay as the rack controller drives it (the rack interface implements it): cable views are
// made, removed and coloured only on the main queue; port mouse events are handed on to it.
#include "engine/model/runtime/views/HZXControlPortDelegate.h"

#include <QColor>

#include <memory>

class HZXPort;
class HZXPortIn;
class HZXPortOut;

class HZXRackCableOverlay {
public:
    virtual ~HZXRackCableOverlay() = default;
    virtual void removeAllCables() = 0;
    virtual void createCable(const std::shared_ptr<HZXPortOut>& source, const std::shared_ptr<HZXPortIn>& destination) = 0;
    virtual void colorAllCables(const QColor& color) = 0;
    virtual void colorCablesConnectedToPort(const std::shared_ptr<HZXPort>& port, const QColor& color) = 0;
    virtual void portMouseEvent(HZXPort& port, const HZXControlPortMouseEvent& event) = 0;
};
