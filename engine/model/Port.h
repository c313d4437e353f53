#pragma once
// Base of port models. `controller` is the port's runtime controller, set when it attaches the model; it is
// not coded and not copied.

#include "engine/model/Property.h"

class HZXPort;

class Port : public Property {
public:
    static std::shared_ptr<Port> make() { return std::make_shared<Port>(); }

    std::shared_ptr<HZXPort> controller() const { return controller_.lock(); }
    void setController(const std::shared_ptr<HZXPort>& controller) { controller_ = controller; }

    std::string className() const override { return "Port"; }

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }

private:
    std::weak_ptr<HZXPort> controller_;
};
