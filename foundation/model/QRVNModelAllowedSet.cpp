/*
 * Decides which class names a record may use by keeping two sets: the names given, and those of
 * them the registry knew when the set was built. Only the second allows anything. Combining sets
 * starts again from the full names, so a class registered in the meantime counts in the new set.
 * One shared instance sits behind a mutex and is swapped as a whole, so holders of the old one are
 * not disturbed.
 */
#include "foundation/model/QRVNModelAllowedSet.h"

#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNModelFeature.h"

#include <mutex>

namespace {
std::mutex& sharedLock()
{
    static std::mutex lock;
    return lock;
}
std::shared_ptr<const QRVNModelAllowedSet>& sharedSlot()
{
    static std::shared_ptr<const QRVNModelAllowedSet> slot;
    return slot;
}
std::shared_ptr<const QRVNModelAllowedSet> buildSharedSet()
{
    auto set = QRVNModelAllowedSet::setWithClassesNamed({"QRVNModelObject", "QRVNModelInfo", "QRVNModelObjectStored", "NSDictionary"});
    set = set->setByAddingSet(QRVNModelAllowedSet(QRVNModelFeature::allowedClasses()));
    set = set->setByAddingSet(QRVNModelAllowedSet({"NSColor", "NSColorList", "NSColorSpace", "NSFont", "NSFontDescriptor", "NSImage"}));
    set = set->setByAddingSet(QRVNModelAllowedSet({"NSArray", "NSCharacterSet", "NSData", "NSDate", "NSDictionary", "NSIndexPath",
                                                   "NSIndexSet", "NSLocale", "NSNull", "NSNumber", "NSSet", "NSString", "NSTimeZone",
                                                   "NSURL", "NSValue"}));
    return set;
}
} // namespace

QRVNModelAllowedSet::QRVNModelAllowedSet(const std::set<std::string>& names) : classNames_(names)
{
    for (const auto& name : names)
        if (QRVNClassRegistry::contains(name))
            classes_.insert(name);
}

std::shared_ptr<const QRVNModelAllowedSet> QRVNModelAllowedSet::setByAddingSet(const QRVNModelAllowedSet& other) const
{
    std::set<std::string> names = classNames_;
    names.insert(other.classNames_.begin(), other.classNames_.end());
    return std::make_shared<QRVNModelAllowedSet>(names);
}

std::shared_ptr<const QRVNModelAllowedSet> QRVNModelAllowedSet::setByAddingClassNamed(const std::optional<std::string>& name) const
{
    // This copy keeps its known classes as they were; the registry is not asked again.
    if (!name)
        return std::make_shared<QRVNModelAllowedSet>(*this);
    std::set<std::string> names = classNames_;
    names.insert(*name);
    return std::make_shared<QRVNModelAllowedSet>(names);
}

bool QRVNModelAllowedSet::allowsClassNamed(const std::string& className) const
{
    for (const auto& allowed : classes_)
        if (QRVNClassRegistry::isKindOf(className, allowed))
            return true;
    return false;
}

std::shared_ptr<const QRVNModelAllowedSet> QRVNModelAllowedSet::sharedSet()
{
    std::lock_guard guard(sharedLock());
    // The first caller builds the set with the lock held, so others wait and get that same set.
    if (!sharedSlot())
        sharedSlot() = buildSharedSet();
    return sharedSlot();
}

void QRVNModelAllowedSet::addClassToSharedSetWithName(const std::string& name)
{
    // Built outside the lock (building asks the class registry, which takes its own lock), then swapped in only
    // if no other thread replaced the set meanwhile, so two threads adding names at once both keep theirs.
    for (;;) {
        // sharedSet takes the same lock, so it must return before the guard below is made; one
        // thread may not lock a std::mutex twice.
        auto current = sharedSet();
        auto next = current->setByAddingClassNamed(name);
        std::lock_guard guard(sharedLock());
        // Holding current keeps the old set alive, so an equal pointer means the very same set. If
        // another thread swapped first, the next round starts from its set.
        if (sharedSlot() == current) {
            sharedSlot() = next;
            return;
        }
    }
}
