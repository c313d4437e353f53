#pragma once
// An input port: the uuid of the output it is connected to and of the output it is normalled to (either
// none when there is no such link). Record: Property keys, then "inputID", "normalID".

#include "engine/model/Port.h"

class PortIn : public Port {
public:
    static std::shared_ptr<PortIn> make() { return std::make_shared<PortIn>(); }

    const std::optional<std::string>& inputID() const { return inputID_; }
    void setInputID(std::optional<std::string> id) { inputID_ = std::move(id); }
    const std::optional<std::string>& normalID() const { return normalID_; }
    void setNormalID(std::optional<std::string> id) { normalID_ = std::move(id); }

    std::string className() const override { return "PortIn"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::optional<std::string> inputID_;
    std::optional<std::string> normalID_;
};
