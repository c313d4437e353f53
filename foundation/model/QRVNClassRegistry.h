#pragma once
// The fixed table of classes that may be built from a name found in a file. Libraries register their own
// archivable classes from code when they are first used; nothing read from a file ever adds a name, and a
// name outside the table builds nothing.
// Thread: safe from any thread (registration and lookups take a shared lock).

#include "foundation/model/QRVNObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QRVNClassRegistry {
public:
    struct ClassInfo {
        std::string name;
        std::string baseName;                          // empty for a root class
        std::function<QRVNObjectRef()> make;           // plain construction; may be empty
        std::function<QRVNObjectRef(QRVNCoder&)> decode;   // decoding construction; empty: never built from a file
    };

    static void registerClass(ClassInfo info);
    static std::optional<ClassInfo> lookup(const std::string& name);
    // The registered entry itself, without a copy (readers look a class up for every object they build); it stays
    // valid while held, also when the name is registered again.
    static std::shared_ptr<const ClassInfo> find(const std::string& name);
    static bool contains(const std::string& name) { return find(name) != nullptr; }
    // True when the named class is the ancestor or derives from it through registered base names.
    static bool isKindOf(const std::string& name, const std::string& ancestor);

    // Registers the value classes and the model-record classes of this library (once).
    static void ensureFoundationClasses();
};
