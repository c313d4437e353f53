/*
 * Keeps a module's params and ports in maps keyed by uuid and turns them into dictionaries and
 * back for keyed coding. Going out, encoding and codedObjectForKey build a new dictionary from the
 * map; coming in, replaceCodedObject checks the type of each entry before the map is replaced.
 * Copying is deep, so the copy's params and ports can be edited without touching the source.
 */
#include "engine/model/Module.h"

#include "foundation/model/QRVNDictionary.h"

using namespace hzx_model_coding;

namespace {
// Builds the whole map before returning it, so when an entry is refused the caller's assignment
// never happens and the old map stays. No dictionary gives an empty map; a null entry is refused,
// which keeps decoded maps free of null pointers.
template <class T> std::map<std::string, std::shared_ptr<T>> mapFrom(const QRVNObjectRef& value, const std::string& key, const char* expected)
{
    std::map<std::string, std::shared_ptr<T>> out;
    auto dict = toObject<QRVNDictionary>(value, key, expected);
    if (!dict)
        return out;
    for (const auto& [id, item] : dict->entries()) {
        auto typed = std::dynamic_pointer_cast<T>(item);
        if (!typed) {
            // Refused with the entry's path, spelled out only here.
            typed = toObject<T>(item, key + "." + id, expected);
            if (!typed)
                QRVNCoder::raiseWrongKind(key + "." + id, expected, item);
        }
        // The end hint only saves time when ids arrive in ascending order; in another order the
        // entry still lands in its sorted place.
        out.emplace_hint(out.end(), id, std::move(typed));
    }
    return out;
}

template <class T> QRVNObjectRef dictionaryFrom(const std::map<std::string, std::shared_ptr<T>>& map)
{
    auto dict = QRVNDictionary::make();
    for (const auto& [id, item] : map)
        dict->setObject(id, item);
    return dict;
}
} // namespace

// A param with the same uuid replaces the stored one. The key is taken now and does not follow a
// later setUuid, so remove a param before changing its uuid and add it again afterwards.
void Module::addParam(const std::shared_ptr<Param>& param)
{
    if (param)
        params_[param->uuid()] = param;
}

void Module::removeParam(const std::shared_ptr<Param>& param)
{
    // Erases by uuid, not by identity: a copy of the stored param, which has the same uuid,
    // removes it too.
    if (param)
        params_.erase(param->uuid());
}

void Module::addPort(const std::shared_ptr<Port>& port)
{
    if (port)
        ports_[port->uuid()] = port;
}

void Module::removePort(const std::shared_ptr<Port>& port)
{
    if (port)
        ports_.erase(port->uuid());
}

void Module::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeString(moduleType_, "moduleType");
    coder.encodeString(name_, "name");
    coder.encodeObject(dictionaryFrom(params_), "params");
    coder.encodeObject(dictionaryFrom(ports_), "ports");
}

void Module::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    decodeField(coder, *this, "moduleType");
    decodeField(coder, *this, "name");
    decodeField(coder, *this, "params");
    decodeField(coder, *this, "ports");
}

QRVNObjectRef Module::codedObjectForKey(const std::string& key) const
{
    if (key == "moduleType")
        return fromString(moduleType_);
    if (key == "name")
        return fromString(name_);
    if (key == "params")
        return dictionaryFrom(params_);
    if (key == "ports")
        return dictionaryFrom(ports_);
    return HZXModelObject::codedObjectForKey(key);
}

bool Module::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "moduleType")
        moduleType_ = toString(value, key);
    else if (key == "name")
        name_ = toString(value, key);
    else if (key == "params")
        params_ = mapFrom<Param>(value, key, "a dictionary of params");
    else if (key == "ports")
        ports_ = mapFrom<Port>(value, key, "a dictionary of ports");
    else
        return HZXModelObject::replaceCodedObject(key, value);
    return true;
}

void Module::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    auto& module = static_cast<Module&>(target);
    module.moduleType_ = moduleType_;
    module.name_ = name_;
    module.ports_.clear();
    // Copies keep their uuids, so the source's keys remain right for them. The pointers are used
    // unchecked and must not be null.
    for (const auto& [id, port] : ports_)
        module.ports_[id] = port->copyAs<Port>();
    module.params_.clear();
    for (const auto& [id, param] : params_)
        module.params_[id] = param->copyAs<Param>();
}
