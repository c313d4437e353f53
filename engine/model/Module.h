#pragma once
// One module instance: its type (the controller class name without its prefix, "Oscillator"), its name and
// its params and ports, each keyed by the uuid of the stored object. Record: HZXModelObject keys, then
// "moduleType", "name", "params" (dictionary uuid -> param), "ports" (dictionary uuid -> port).
// `controller` is the module's runtime controller (not coded, not copied).

#include "engine/model/Param.h"
#include "engine/model/Port.h"

#include <map>

class HZXModuleController;

class Module : public HZXModelObject {
public:
    using ParamMap = std::map<std::string, std::shared_ptr<Param>>;
    using PortMap = std::map<std::string, std::shared_ptr<Port>>;

    static std::shared_ptr<Module> make() { return std::make_shared<Module>(); }

    const std::optional<std::string>& moduleType() const { return moduleType_; }
    void setModuleType(std::optional<std::string> type) { moduleType_ = std::move(type); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const ParamMap& params() const { return params_; }
    ParamMap& mutableParams() { return params_; }
    void setParams(ParamMap params) { params_ = std::move(params); }
    const PortMap& ports() const { return ports_; }
    PortMap& mutablePorts() { return ports_; }
    void setPorts(PortMap ports) { ports_ = std::move(ports); }
    std::shared_ptr<HZXModuleController> controller() const { return controller_.lock(); }
    void setController(const std::shared_ptr<HZXModuleController>& controller) { controller_ = controller; }

    // Store or remove under the object's uuid (made if it had none).
    void addParam(const std::shared_ptr<Param>& param);
    void removeParam(const std::shared_ptr<Param>& param);
    void addPort(const std::shared_ptr<Port>& port);
    void removePort(const std::shared_ptr<Port>& port);

    // "HZX%@Controller" with the type in place of %@.
    static std::string getControllerClassName(const std::string& moduleType) { return "HZX" + moduleType + "Controller"; }
    std::string getControllerClassName() const { return getControllerClassName(moduleType_.value_or("")); }

    std::string className() const override { return "Module"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> moduleType_;
    std::optional<std::string> name_;
    ParamMap params_;
    PortMap ports_;
    std::weak_ptr<HZXModuleController> controller_;
};
