/*
 * Translates between the runtime's Qt types and the standard library types of the patch model,
 * through inline functions that keep no state. A controller narrows its stored PropertyRef with
 * as, then calls the value or setValue overload for that class. Choice and string writes store
 * first and notify second, so an observer that reads back gets the new value. Scalar, snapshot and
 * port writes notify nobody from here.
 */
#pragma once
// The one place where the runtime touches the patch model: the model classes it uses and every read and
// write it makes of them (text crosses as UTF-8). Writes of choice and string values announce the change
// to their HZXObserver. The model has no locks: callers keep to the threads their Parts give (render queue
// for values and connections while a patch runs).

#include "engine/model/Module.h"
#include "engine/model/Param.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalar.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/ParamString.h"
#include "engine/model/Port.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/Property.h"
#include "engine/model/runtime/properties/HZXModelValueObservers.h"

#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <string>

// A declaration is enough, because HZXPort appears here just as the target of a shared_ptr.
class HZXPort;

using HZXModelProperty = Property;
using HZXModelModule = Module;
using HZXModelParam = Param;
using HZXModelParamScalar = ParamScalar;
using HZXModelParamScalarSnapshots = ParamScalarSnapshots;
using HZXModelParamChoice = ParamChoice;
using HZXModelParamString = ParamString;
using HZXModelPort = Port;
using HZXModelPortIn = PortIn;
using HZXModelPortOut = PortOut;

using PropertyRef = std::shared_ptr<HZXModelProperty>;
using ModuleRef = std::shared_ptr<HZXModelModule>;

namespace hzx_model_access {

// Gives null both for a null property and for one of another class, so one check covers both. The
// result shares ownership with the argument.
template <class T>
std::shared_ptr<T> as(const PropertyRef& property) {
    return std::dynamic_pointer_cast<T>(property);
}

// No text stays distinct from empty text: nullopt gives nullopt, while an empty QString gives a
// present, empty string. Lengths may differ across the conversion: "é" is one QChar but two bytes
// in UTF-8.
inline std::optional<std::string> utf8(const std::optional<QString>& text) {
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}
inline std::optional<QString> qtext(const std::optional<std::string>& text) {
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

inline void setName(HZXModelProperty& property, const QString& name) { property.setName(name.toStdString()); }
inline std::optional<QString> name(const HZXModelProperty& property) { return qtext(property.name()); }
inline QString uuid(const HZXModelProperty& property) { return QString::fromStdString(property.uuid()); }

inline void addParam(HZXModelModule& module, const std::shared_ptr<HZXModelParam>& param) { module.addParam(param); }
inline void addPort(HZXModelModule& module, const std::shared_ptr<HZXModelPort>& port) { module.addPort(port); }

inline double value(const HZXModelParamScalar& param) { return param.value(); }
// Stores without a call to HZXModelValueObservers, so code that shows a scalar has to learn of the
// change another way.
inline void setValue(HZXModelParamScalar& param, double v) { param.setValue(v); }
// Slots 0 to 2, and 3 for every other slot number.
inline double snapshotValue(const HZXModelParamScalarSnapshots& param, int slot) { return param.valueForSlot(slot); }
// Out-of-range slots are not rejected: slot 1 writes value 1, but slot 7 or -1 lands in the
// default case and overwrites value 3.
inline void setSnapshotValue(HZXModelParamScalarSnapshots& param, int slot, double v) {
    switch (slot) {
    case 0: param.setValue0(v); break;
    case 1: param.setValue1(v); break;
    case 2: param.setValue2(v); break;
    default: param.setValue3(v); break;
    }
}

inline int value(const HZXModelParamChoice& param) { return param.value(); }
// Notifies even when v equals the stored value, so observers must cope with a notice that changes
// nothing.
inline void setValue(HZXModelParamChoice& param, int v) {
    param.setValue(v);
    HZXModelValueObservers::didChangeValue(&param);
}
inline std::optional<QString> value(const HZXModelParamString& param) { return qtext(param.value()); }
// Passing nullopt stores "no text" in the model and is announced like any other write.
inline void setValue(HZXModelParamString& param, const std::optional<QString>& v) {
    param.setValue(utf8(v));
    HZXModelValueObservers::didChangeValue(&param);
}

inline void setController(HZXModelPort& port, const std::shared_ptr<HZXPort>& controller) { port.setController(controller); }
inline std::optional<QString> inputID(const HZXModelPortIn& port) { return qtext(port.inputID()); }
inline void setInputID(HZXModelPortIn& port, const std::optional<QString>& id) { port.setInputID(utf8(id)); }
inline std::optional<QString> normalID(const HZXModelPortIn& port) { return qtext(port.normalID()); }
inline void setNormalID(HZXModelPortIn& port, const std::optional<QString>& id) { port.setNormalID(utf8(id)); }
// Handed out by reference, not copied: take a copy before a loop that adds or removes ids. The
// elements are UTF-8 strings, not QStrings.
inline const std::set<std::string>& outputIDs(const HZXModelPortOut& port) { return port.outputIDs(); }
// Compares the UTF-8 bytes exactly, so "a1" does not match "A1".
inline bool hasOutputID(const HZXModelPortOut& port, const QString& id) { return port.outputIDs().count(id.toStdString()) > 0; }
inline void addOutputID(HZXModelPortOut& port, const QString& id) { port.addOutputID(id.toStdString()); }
inline void removeOutputID(HZXModelPortOut& port, const QString& id) { port.removeOutputID(id.toStdString()); }

}  // namespace hzx_model_access
