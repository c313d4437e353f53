/*
 * Tells the class registry, once per process, how to create and decode the patch model classes by
 * name. Concrete classes pass through registerModelClass, which supplies two functions for each:
 * one makes a blank object, the other makes one and fills it from a coder.
 */
#include "engine/model/HZXModelClasses.h"

#include "engine/model/Author.h"
#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/ParamString.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/PresetPack.h"
#include "engine/model/Rack.h"

#include "foundation/model/QRVNClassRegistry.h"

#include <mutex>

namespace {
// T needs its own static make(): one inherited from a base would still compile, but would build
// the base class under this name.
template <class T> void registerModelClass(const char* name, const char* base)
{
    QRVNClassRegistry::registerClass({name, base, [] { return std::static_pointer_cast<QRVNObject>(T::make()); },
                                      [](QRVNCoder& coder) {
                                          auto object = T::make();
                                          object->decodeWithCoder(coder);
                                          return std::static_pointer_cast<QRVNObject>(object);
                                      }});
}
} // namespace

void HZXModelClasses::ensureRegistered()
{
    static std::once_flag once;
    // Threads arriving during the first run wait for it to finish; if it throws, the next call
    // tries again.
    std::call_once(once, [] {
        QRVNClassRegistry::ensureFoundationClasses();
        // Has no functions to make or decode it, so it serves only as the base that entries below
        // name.
        QRVNClassRegistry::registerClass({"HZXModelObject", "NSObject", {}, {}});
        // A base is registered before the classes that name it, as with Property, then Param, then
        // ParamScalar.
        registerModelClass<Patch>("Patch", "HZXModelObject");
        registerModelClass<Module>("Module", "HZXModelObject");
        registerModelClass<Property>("Property", "HZXModelObject");
        registerModelClass<Param>("Param", "Property");
        registerModelClass<ParamScalar>("ParamScalar", "Param");
        registerModelClass<ParamScalarSnapshots>("ParamScalarSnapshots", "ParamScalar");
        registerModelClass<ParamChoice>("ParamChoice", "Param");
        registerModelClass<ParamString>("ParamString", "Param");
        registerModelClass<Port>("Port", "Property");
        registerModelClass<PortIn>("PortIn", "Port");
        registerModelClass<PortOut>("PortOut", "Port");
        registerModelClass<Rack>("Rack", "HZXModelObject");
        registerModelClass<PatchList>("PatchList", "HZXModelObject");
        registerModelClass<PresetPack>("PresetPack", "PatchList");
        registerModelClass<Author>("Author", "HZXModelObject");
    });
}
