#pragma once
// Base of parameter models; adds nothing to Property.

#include "engine/model/Property.h"

class Param : public Property {
public:
    static std::shared_ptr<Param> make() { return std::make_shared<Param>(); }
    std::string className() const override { return "Param"; }

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
};
