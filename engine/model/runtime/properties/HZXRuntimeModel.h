#pragma once
// The one place where the runtime touches the patch model: the model classes it uses and every read and
// write it makes of them. Until the patch model part is in the build, the stand-ins of standin/ serve.
// The model has no locks: callers keep to the threads their Parts give (render queue for values and
// connections while a patch runs).

#include "engine/model/runtime/properties/standin/HZXStandInModel.h"
#include "foundation/bindings/WQObservation.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

using HZXModelProperty = hzx_standin_model::Property;
using HZXModelModule = hzx_standin_model::Module;
using HZXModelParam = hzx_standin_model::Param;
using HZXModelParamScalar = hzx_standin_model::ParamScalar;
using HZXModelParamScalarSnapshots = hzx_standin_model::ParamScalarSnapshots;
using HZXModelParamChoice = hzx_standin_model::ParamChoice;
using HZXModelParamString = hzx_standin_model::ParamString;
using HZXModelPort = hzx_standin_model::Port;
using HZXModelPortIn = hzx_standin_model::PortIn;
using HZXModelPortOut = hzx_standin_model::PortOut;

using PropertyRef = std::shared_ptr<HZXModelProperty>;
using ModuleRef = std::shared_ptr<HZXModelModule>;

namespace hzx_model_access {

template <class T>
std::shared_ptr<T> as(const PropertyRef& property) {
    return std::dynamic_pointer_cast<T>(property);
}

inline void setName(HZXModelProperty& property, const QString& name) { property.name = name; }
inline std::optional<QString> name(const HZXModelProperty& property) { return property.name; }
inline QString uuid(HZXModelProperty& property) { return property.uuid(); }

inline void addParam(HZXModelModule& module, const std::shared_ptr<HZXModelParam>& param) { module.addParam(param); }
inline void addPort(HZXModelModule& module, const std::shared_ptr<HZXModelPort>& port) { module.addPort(port); }

inline double value(const HZXModelParamScalar& param) { return param.value; }
inline void setValue(HZXModelParamScalar& param, double v) { param.value = v; }
inline double snapshotValue(const HZXModelParamScalarSnapshots& param, int slot) {
    switch (slot) {
    case 0: return param.value0;
    case 1: return param.value1;
    case 2: return param.value2;
    default: return param.value3;
    }
}
inline void setSnapshotValue(HZXModelParamScalarSnapshots& param, int slot, double v) {
    switch (slot) {
    case 0: param.value0 = v; break;
    case 1: param.value1 = v; break;
    case 2: param.value2 = v; break;
    default: param.value3 = v; break;
    }
}

inline int value(const HZXModelParamChoice& param) { return param.value(); }
inline void setValue(HZXModelParamChoice& param, int v) { param.setValue(v); }
inline std::optional<QString> value(const HZXModelParamString& param) { return param.value(); }
inline void setValue(HZXModelParamString& param, std::optional<QString> v) { param.setValue(std::move(v)); }

// Calls the callback after every change of the model's "value", on the thread that made the change,
// until the handle goes.
inline WQObservation observeValue(HZXModelParam& param, std::function<void()> callback) {
    return param.observe(QStringLiteral("value"), std::move(callback));
}

inline void setController(HZXModelPort& port, std::weak_ptr<void> controller) { port.controller = std::move(controller); }
inline std::optional<QString> inputID(const HZXModelPortIn& port) { return port.inputID; }
inline void setInputID(HZXModelPortIn& port, std::optional<QString> id) { port.inputID = std::move(id); }
inline std::optional<QString> normalID(const HZXModelPortIn& port) { return port.normalID; }
inline void setNormalID(HZXModelPortIn& port, std::optional<QString> id) { port.normalID = std::move(id); }
inline const std::set<QString>& outputIDs(const HZXModelPortOut& port) { return port.outputIDs; }
inline void addOutputID(HZXModelPortOut& port, const QString& id) { port.outputIDs.insert(id); }
inline void removeOutputID(HZXModelPortOut& port, const QString& id) { port.outputIDs.erase(id); }

}  // namespace hzx_model_access
