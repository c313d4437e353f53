/*
 * Holds one process-wide table from class names to their base name, a function that makes a
 * default instance and a function that builds one from a coder. Either function may be empty. find
 * and isKindOf first make sure the foundation classes are in the table, then read it under a
 * shared lock, while registration takes the lock exclusively. Entries are constant once stored, so
 * a caller can go on using one after the lock is released.
 */
#include "foundation/model/QRVNClassRegistry.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelFeature.h"
#include "foundation/model/QRVNModelInfo.h"
#include "foundation/model/QRVNModelObject.h"
#include "foundation/model/QRVNModelObjectStored.h"
#include "foundation/model/QRVNModelPlaceholder.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNSet.h"
#include "foundation/model/QRVNString.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
// A static inside a function is built on first use, so registration also works while other static
// objects are still being set up. The table below follows the same pattern, and each access to it
// holds this lock.
std::shared_mutex& registryLock()
{
    static std::shared_mutex lock;
    return lock;
}
// Entries are shared, so a lookup hands one out without copying it; a new registration replaces the entry.
std::unordered_map<std::string, std::shared_ptr<const QRVNClassRegistry::ClassInfo>>& registryTable()
{
    static std::unordered_map<std::string, std::shared_ptr<const QRVNClassRegistry::ClassInfo>> table;
    return table;
}

// A set's members sit under "NS.object.0", "NS.object.1", ... in its object dictionary.
QRVNObjectRef decodeSet(QRVNCoder& coder, bool growable)
{
    auto set = std::make_shared<QRVNSet>(growable);
    // The archive gives no count here: numbering starts at 0 and the first missing key ends the
    // set. With keys 0, 1 and 3, only the members 0 and 1 are read.
    for (std::size_t i = 0;; ++i) {
        const std::string key = "NS.object." + std::to_string(i);
        if (!coder.containsValue(key))
            break;
        QRVNObjectRef member = coder.decodeObject(key);
        // Throwing gives up the whole set, so no caller receives one that lacks a member.
        if (coder.isPendingAlias(member))
            throw QRVNException(QRVNException::invalidArchiveName(), "A set member refers to an object that contains the set.");
        // The key was present but decoded to nothing, so the null object takes the member's place.
        set->add(member ? member : QRVNNull::null());
    }
    return set;
}

} // namespace

// The entry is built before the lock is taken, which keeps the exclusive section down to the table
// write. Callers still holding a replaced entry keep it alive through their own reference. For a
// name that is also a foundation class, the registration that runs last wins, and the foundation
// ones run when the table is first filled.
void QRVNClassRegistry::registerClass(ClassInfo info)
{
    auto entry = std::make_shared<const ClassInfo>(std::move(info));
    std::unique_lock guard(registryLock());
    registryTable()[entry->name] = std::move(entry);
}

std::shared_ptr<const QRVNClassRegistry::ClassInfo> QRVNClassRegistry::find(const std::string& name)
{
    // Must come before the lock: filling the table takes the same lock exclusively, and a
    // shared_mutex cannot be locked again by a thread that already holds it.
    ensureFoundationClasses();
    std::shared_lock guard(registryLock());
    const auto it = registryTable().find(name);
    return it == registryTable().end() ? nullptr : it->second;
}

// Hands out a copy of the entry, where find shares the stored one.
std::optional<QRVNClassRegistry::ClassInfo> QRVNClassRegistry::lookup(const std::string& name)
{
    if (auto info = find(name))
        return *info;
    return std::nullopt;
}

// Walks the base names upward: "NSMutableString" leads to "NSString", then "NSObject", whose empty
// base ends the walk. One shared lock covers the whole walk, so no registration can change the
// chain midway.
bool QRVNClassRegistry::isKindOf(const std::string& name, const std::string& ancestor)
{
    ensureFoundationClasses();
    std::shared_lock guard(registryLock());
    std::string current = name;
    // The step limit ends the walk if registered base names form a loop.
    for (int steps = 0; steps < 64 && !current.empty(); ++steps) {
        // Compared before the table is searched, so a name counts as its own kind even when it is
        // not registered.
        if (current == ancestor)
            return true;
        const auto it = registryTable().find(current);
        if (it == registryTable().end())
            return false;
        current = it->second->baseName;
    }
    return false;
}

void QRVNClassRegistry::ensureFoundationClasses()
{
    static std::once_flag once;
    // Threads that arrive during the first fill wait until it is complete. Nothing inside may call
    // find, lookup or isKindOf, since they would enter this same call_once again.
    std::call_once(once, [] {
        auto reg = [](ClassInfo info) {
            auto entry = std::make_shared<const ClassInfo>(std::move(info));
            std::unique_lock guard(registryLock());
            registryTable()[entry->name] = std::move(entry);
        };
        reg({"NSObject", "", {}, {}});
        // The four values are the name, the base name, the maker and the decoder. A string missing
        // from the archive decodes as an empty one.
        reg({"NSString", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNString>()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNString>(c.decodeString("NS.string").value_or(""))); }});
        reg({"NSMutableString", "NSString", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNString>("", true)); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNString>(c.decodeString("NS.string").value_or(""), true)); }});
        // Has neither function: it serves as the link between NSNumber and NSObject in isKindOf.
        reg({"NSValue", "NSObject", {}, {}});
        reg({"NSNumber", "NSValue", [] { return std::static_pointer_cast<QRVNObject>(QRVNNumber::integer(0)); }, {}});
        reg({"NSData", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNData>()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNData>(c.decodeBytes("NS.data"))); }});
        // Naming the fixed class as base lets a growable object pass where isKindOf asks for the
        // fixed one. The same holds for the string, set, array and dictionary pairs.
        reg({"NSMutableData", "NSData", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNData>(std::vector<std::uint8_t>{}, true)); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNData>(c.decodeBytes("NS.data"), true)); }});
        reg({"NSDate", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNDate>()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNDate>(c.decodeDouble("NS.time"))); }});
        reg({"NSNull", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(QRVNNull::null()); },
             [](QRVNCoder&) { return std::static_pointer_cast<QRVNObject>(QRVNNull::null()); }});
        reg({"NSSet", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNSet>(false)); },
             [](QRVNCoder& c) { return decodeSet(c, false); }});
        reg({"NSMutableSet", "NSSet", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNSet>(true)); },
             [](QRVNCoder& c) { return decodeSet(c, true); }});
        // The false flag makes className answer "NSArray"; the constructor's default would give
        // "NSMutableArray". Arrays and dictionaries have no decoder in this table.
        reg({"NSArray", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNArray>(std::vector<QRVNObjectRef>{}, false)); }, {}});
        reg({"NSMutableArray", "NSArray", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNArray>()); }, {}});
        reg({"NSDictionary", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNDictionary>(false)); }, {}});
        reg({"NSMutableDictionary", "NSDictionary", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNDictionary>()); }, {}});

        reg({"QRVNModelFeature", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNModelFeature>()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(QRVNModelFeature::decode(c)); }});
        reg({"QRVNModelInfo", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(QRVNModelInfo::modelInfo()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(QRVNModelInfo::decode(c)); }});
        // The decoder ignores the coder and returns a new default object.
        reg({"QRVNModelObject", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNModelObject>()); },
             [](QRVNCoder&) { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNModelObject>()); }});
        // Known (so a placeholder standing in a record's values passes the allowed-set check as a model object)
        // but never built from a file: a placeholder only ever comes from a record that could not be read.
        reg({"QRVNModelPlaceholder", "QRVNModelObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNModelPlaceholder>()); }, {}});
        // Its base is NSObject, so isKindOf does not count a stored record as a QRVNModelObject.
        reg({"QRVNModelObjectStored", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<QRVNModelObjectStored>()); },
             [](QRVNCoder& c) { return std::static_pointer_cast<QRVNObject>(QRVNModelObjectStored::decode(c)); }});
    });
}
