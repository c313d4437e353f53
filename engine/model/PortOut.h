#pragma once
// An output port: the set of uuids of the inputs connected to it. Record: Property keys, then "outputIDs"
// (a set of strings, written as {"$class" "NSMutableSet", "NS.object.0", ...} in sorted order).

#include "engine/model/Port.h"

#include <set>

class PortOut : public Port {
public:
    static std::shared_ptr<PortOut> make() { return std::make_shared<PortOut>(); }

    const std::set<std::string>& outputIDs() const { return outputIDs_; }
    void setOutputIDs(std::set<std::string> ids) { outputIDs_ = std::move(ids); }
    void addOutputID(const std::string& id) { outputIDs_.insert(id); }
    void removeOutputID(const std::string& id) { outputIDs_.erase(id); }

    std::string className() const override { return "PortOut"; }
    void encodeWithCoder(QRVNCoder& coder) const override;
    void decodeWithCoder(QRVNCoder& coder) override;
    QRVNObjectRef codedObjectForKey(const std::string& key) const override;
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override;

protected:
    std::shared_ptr<HZXModelObject> newInstance() const override { return make(); }
    void copyFieldsTo(HZXModelObject& target) const override;

private:
    std::set<std::string> outputIDs_;
};
