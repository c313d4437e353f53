#pragma once
// The module classes known by name ("HZXMixerController"): a stored module's type string finds its
// controller class through the name "HZX<type>Controller". Registration is done once at start-up (main
// thread) by whoever brings the classes; lookups may come from any thread.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class HZXModuleController;

struct HZXModuleClass {
    QString className;
    std::function<std::shared_ptr<HZXModuleController>()> make;
};

class HZXModuleTypeRegistry {
public:
    static HZXModuleTypeRegistry& shared();

    // Registers class T under its name; a later registration of the same name replaces the earlier one.
    template <class T>
    void registerClass(const QString& className) {
        registerClass(HZXModuleClass{className, [className] {
                                         auto controller = std::make_shared<T>();
                                         controller->setClassName(className);
                                         return std::static_pointer_cast<HZXModuleController>(controller);
                                     }});
    }
    void registerClass(HZXModuleClass moduleClass);
    void unregisterClass(const QString& className);
    std::optional<HZXModuleClass> classNamed(const QString& className) const;

private:
    mutable std::mutex mutex_;
    std::map<QString, HZXModuleClass> classes_;
};
