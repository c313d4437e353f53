#pragma once
// A named property of a module: base of parameter and port models. Record: HZXModelObject keys, then "name".
// `module` is the owning module, set by the module controller when the runtime property attaches the model;
// it is not coded and not copied.

#include "engine/model/HZXModelObject.h"

class Module;

class Property : public HZXModelObject {
public:
    static std::shared_ptr<Property> make() { return std::make_shared<Property>(); }

    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    std::shared_ptr<Module> module() const { return module_.lock(); }
    void setModule(const std::shared_ptr<Module>& module) { module_ = module; }

    std::string className() const override { return "Property"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> name_;
    std::weak_ptr<Module> module_;
};
