/*
 * Manages a patch's module list, looks up modules and ports, and codes, checks and copies the
 * whole patch. The list is the authority: the two caches only shorten lookups, and a miss falls
 * back to scanning it. Adding, removing and renaming therefore update the caches along with the
 * list. Decoding turns the caches off and fills the fields by key; checkDecodedGraph can then
 * examine the finished graph for objects that stand in it twice.
 */
#include "engine/model/Patch.h"

#include "foundation/model/QRVNArray.h"

#include <algorithm>
#include <unordered_map>

using namespace hzx_model_coding;

void Patch::addModule(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    modules_.push_back(module);
    // With two modules of one name the cache holds the one added last, whereas a scan finds the
    // first in the list.
    if (hasCaches_ && module->name())
        modulesByNameCache_[*module->name()] = module;
}

void Patch::removeModule(const std::shared_ptr<Module>& module)
{
    if (!module)
        return;
    if (hasCaches_) {
        // Without this, portByID would go on returning ports of a module that has left the patch.
        for (const auto& [id, port] : module->ports())
            portsByIDCache_.erase(id);
        if (module->name())
            modulesByNameCache_.erase(*module->name());
    }
    // Removes every occurrence of this object; another module with the same name stays and is
    // found by scanning.
    modules_.erase(std::remove(modules_.begin(), modules_.end(), module), modules_.end());
}

void Patch::renameModule(const std::shared_ptr<Module>& module, const std::optional<std::string>& name)
{
    if (!module)
        return;
    if (hasCaches_) {
        // The old name must be read before setName below replaces it, or its cache entry would
        // keep answering for the renamed module.
        if (module->name())
            modulesByNameCache_.erase(*module->name());
        if (name)
            modulesByNameCache_[*name] = module;
    }
    module->setName(name);
}

std::shared_ptr<Module> Patch::moduleByName(const std::string& name) const
{
    if (hasCaches_) {
        const auto hit = modulesByNameCache_.find(name);
        if (hit != modulesByNameCache_.end())
            return hit->second;
    }
    for (const auto& module : modules_)
        if (module->name() && *module->name() == name)
            return module;
    return nullptr;
}

// Fills the port cache as it goes: the first request for an id scans the modules and stores the
// hit, later ones are answered from the cache. A failed search is not stored, so a port added
// afterwards is still found.
std::shared_ptr<Port> Patch::portByID(const std::optional<std::string>& id)
{
    if (!id)
        return nullptr;
    if (hasCaches_) {
        const auto hit = portsByIDCache_.find(*id);
        if (hit != portsByIDCache_.end())
            return hit->second;
    }
    for (const auto& module : modules_) {
        const auto it = module->ports().find(*id);
        if (it == module->ports().end())
            continue;
        if (hasCaches_)
            portsByIDCache_[*id] = it->second;
        return it->second;
    }
    return nullptr;
}

void Patch::setModifiedDateToNow()
{
    const HZXDate now = std::chrono::system_clock::now();
    dateModified_ = now;
    // A patch without a creation date gets the same instant for both dates; the opened date reads
    // the clock again and may be slightly later.
    if (!dateCreated_)
        dateCreated_ = now;
    setOpenedDateToNow();
}

void Patch::setOpenedDateToNow() { dateOpened_ = std::chrono::system_clock::now(); }

void Patch::encodeWithCoder(QRVNCoder& coder) const
{
    HZXModelObject::encodeWithCoder(coder);
    coder.encodeInt32(patchVersion_, "patchVersion");
    coder.encodeObject(author_, "author");
    coder.encodeString(name_, "name");
    coder.encodeInt32(canvasHeight_, "canvasHeight");
    coder.encodeInt32(canvasWidth_, "canvasWidth");
    coder.encodeObject(fromDate(dateCreated_), "dateCreated");
    coder.encodeObject(fromDate(dateModified_), "dateModified");
    coder.encodeObject(fromDate(dateOpened_), "dateOpened");
    coder.encodeObject(codedObjectForKey("modules"), "modules");
    coder.encodeString(presetPackID_, "presetPackID");
    coder.encodeBool(saveVideoSourcesWithPatch_, "saveVideoSourcesWithPatch");
}

void Patch::decodeWithCoder(QRVNCoder& coder)
{
    HZXModelObject::decodeWithCoder(coder);
    // The modules read below are put in place without touching the caches, so lookups must scan
    // from here on.
    hasCaches_ = false;
    patchVersion_ = coder.containsValue("patchVersion") ? coder.decodeInt32("patchVersion") : 0;
    decodeField(coder, *this, "author");
    decodeField(coder, *this, "name");
    canvasWidth_ = coder.decodeInt32("canvasWidth");
    canvasHeight_ = coder.decodeInt32("canvasHeight");
    // One bad side replaces both: 1920 x 0 becomes 640 x 480, not 1920 x 480.
    if (canvasHeight_ < 1 || canvasWidth_ < 1) {
        canvasWidth_ = kDefaultCanvasWidth;
        canvasHeight_ = kDefaultCanvasHeight;
    }
    decodeField(coder, *this, "dateCreated");
    decodeField(coder, *this, "dateModified");
    decodeField(coder, *this, "dateOpened");
    decodeField(coder, *this, "modules");
    decodeField(coder, *this, "presetPackID");
    saveVideoSourcesWithPatch_ = coder.decodeBool("saveVideoSourcesWithPatch");
}

QRVNObjectRef Patch::codedObjectForKey(const std::string& key) const
{
    if (key == "author")
        return author_;
    if (key == "name")
        return fromString(name_);
    if (key == "dateCreated")
        return fromDate(dateCreated_);
    if (key == "dateModified")
        return fromDate(dateModified_);
    if (key == "dateOpened")
        return fromDate(dateOpened_);
    if (key == "presetPackID")
        return fromString(presetPackID_);
    if (key == "modules") {
        auto array = QRVNArray::make();
        for (const auto& module : modules_)
            array->append(module);
        return array;
    }
    return HZXModelObject::codedObjectForKey(key);
}

bool Patch::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    if (key == "author") {
        author_ = toObject<Author>(value, key, "an Author");
    } else if (key == "name") {
        name_ = toString(value, key);
    } else if (key == "dateCreated") {
        dateCreated_ = toDate(value, key);
    } else if (key == "dateModified") {
        dateModified_ = toDate(value, key);
    } else if (key == "dateOpened") {
        dateOpened_ = toDate(value, key);
    } else if (key == "presetPackID") {
        presetPackID_ = toString(value, key);
    } else if (key == "modules") {
        // Collected apart from modules_, so an element that is refused leaves the present list
        // whole.
        std::vector<std::shared_ptr<Module>> modules;
        if (auto array = toObject<QRVNArray>(value, key, "an array of modules")) {
            for (std::size_t i = 0; i < array->count(); ++i) {
                const std::string at = key + "." + std::to_string(i);
                auto module = toObject<Module>(array->at(i), at, "a Module");
                // A null element is refused with its path, such as "modules.3", because the
                // lookups and copying use the list's pointers unchecked.
                if (!module)
                    QRVNCoder::raiseWrongKind(at, "a Module", array->at(i));
                modules.push_back(module);
            }
        }
        modules_ = std::move(modules);
    } else {
        return HZXModelObject::replaceCodedObject(key, value);
    }
    return true;
}

void Patch::checkDecodedGraph() const
{
    // Where each object stands; its path is spelled out only for the message.
    struct Place {
        std::size_t module;
        const char* part;        // "params" or "ports"; nothing for the module itself
        // Points at the key inside the module's map, so the maps must not change while the check
        // runs.
        const std::string* id;
    };
    const auto pathOf = [](const Place& place) {
        std::string path = "modules." + std::to_string(place.module);
        if (place.part)
            path += std::string(".") + place.part + "." + *place.id;
        return path;
    };
    // One table serves modules, params and ports alike, keyed by address: two objects with equal
    // contents pass, one object met twice does not.
    std::unordered_map<const QRVNObject*, Place> seen;
    const auto once = [&](const QRVNObject* object, const Place& place, const char* what) {
        if (!object)
            return;
        // emplace leaves an existing entry alone, so "at" is the first place. If modules 0 and 2
        // are one object, the message names "modules.2" as "modules.0" again.
        const auto [at, added] = seen.emplace(object, place);
        if (!added)
            throw QRVNException(QRVNException::invalidArchiveName(), std::string("The patch is malformed: the ") + what + " at \"" +
                                                                         pathOf(place) + "\" is the one at \"" + pathOf(at->second) + "\" again.");
    };
    // Counts the places to avoid rehashing: two modules with three params and four ports each give
    // 2 + 14 = 16.
    std::size_t objects = modules_.size();
    for (const auto& module : modules_)
        if (module)
            objects += module->params().size() + module->ports().size();
    seen.reserve(objects);
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        // The module comes before its contents, so a repeated module is reported as such and not
        // as a repeated param.
        once(modules_[i].get(), {i, nullptr, nullptr}, "module");
        if (!modules_[i])
            continue;
        for (const auto& [id, param] : modules_[i]->params())
            once(param.get(), {i, "params", &id}, "param");
        for (const auto& [id, port] : modules_[i]->ports())
            once(port.get(), {i, "ports", &id}, "port");
    }
}

// The caches are left out on purpose of correctness: their pointers lead to the source's modules,
// not to the copies. The target keeps its own empty caches, switched on even when the source was
// decoded, and its first lookups scan.
void Patch::copyFieldsTo(HZXModelObject& target) const
{
    HZXModelObject::copyFieldsTo(target);
    auto& patch = static_cast<Patch&>(target);
    patch.patchVersion_ = patchVersion_;
    patch.author_ = author_ ? author_->copyAs<Author>() : nullptr;
    patch.name_ = name_;
    patch.canvasHeight_ = canvasHeight_;
    patch.canvasWidth_ = canvasWidth_;
    patch.dateCreated_ = dateCreated_;
    patch.dateModified_ = dateModified_;
    patch.dateOpened_ = dateOpened_;
    patch.modules_.clear();
    // Each module copies its own params and ports in turn, so no object is shared between the two
    // patches' module lists.
    for (const auto& module : modules_)
        patch.modules_.push_back(module->copyAs<Module>());
    patch.presetPackID_ = presetPackID_;
    patch.saveVideoSourcesWithPatch_ = saveVideoSourcesWithPatch_;
}
