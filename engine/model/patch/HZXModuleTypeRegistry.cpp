/*
 * Maps class names to module controller factories for the whole process, with one mutex around
 * every access to the table.
 */
#include "engine/model/patch/HZXModuleTypeRegistry.h"

HZXModuleTypeRegistry& HZXModuleTypeRegistry::shared() {
    static HZXModuleTypeRegistry registry;
    return registry;
}

void HZXModuleTypeRegistry::registerClass(HZXModuleClass moduleClass) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied first, because the next statement moves the struct.
    const QString name = moduleClass.className;
    classes_[name] = std::move(moduleClass);
}

void HZXModuleTypeRegistry::unregisterClass(const QString& className) {
    std::lock_guard<std::mutex> lock(mutex_);
    classes_.erase(className);
}

std::optional<HZXModuleClass> HZXModuleTypeRegistry::classNamed(const QString& className) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = classes_.find(className);
    // The copy stays usable after the entry is replaced or erased.
    return found == classes_.end() ? std::nullopt : std::optional<HZXModuleClass>(found->second);
}
