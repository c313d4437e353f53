/*
 * Gives the model tests scratch folders, file and byte helpers, and small classes that can go
 * through the coder. Each class keeps its state in plain members, and the coder writes and
 * rebuilds it by key. TestNode holds an ordered list of named objects, while TestEndpointInfo
 * answers property names for the model record. The coder finds these classes by name, so a test
 * calls registerTestClasses before it reads an archive that names one of them.
 */
#pragma once
// Shared helpers of the model tests: temporary folders, bytes as text, golden files, and two small archivable
// classes registered for the tests only (a generic node with object fields, and a settings object stored
// through the model record).

#include "engine/model/UrbaCoder.h"

#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelObject.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace model_test {

// Returns a new, uniquely named folder, or an empty path when it can't be made. The caller removes
// the folder when done.
inline std::filesystem::path makeTempDir(const std::string& tag)
{
    const char* base = std::getenv("VEXEL_TEST_TMP");
    std::filesystem::path root = base ? base : "/tmp";
    std::filesystem::create_directories(root);
    std::string pattern = (root / (tag + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in this same buffer, so pattern holds the real
    // folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

inline std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline std::vector<std::uint8_t> bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// A file that is missing or can't be opened reads as an empty string, just like an empty file, so
// a test that depends on the contents should check for that first.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

// Without the environment variable the path is relative to the working folder, so the tests must
// then be started from the top of the source tree.
inline std::string golden(const std::string& name)
{
    const char* source = std::getenv("VEXEL_SOURCE_DIR");
    return readFile(std::filesystem::path(source ? source : ".") / "tests/engine/model/golden" / name);
}

// A generic object with object fields by name, written in the order they were set.
class TestNode : public QRVNObject {
public:
    static std::shared_ptr<TestNode> make() { return std::make_shared<TestNode>(); }
    // A vector rather than a map, because encodeWithCoder writes the fields in this order.
    std::vector<std::pair<std::string, QRVNObjectRef>> fields;

    QRVNObjectRef get(const std::string& key) const
    {
        for (const auto& [k, v] : fields)
            if (k == key)
                return v;
        return nullptr;
    }
    // Setting an existing key replaces its value in place, so its position in the written archive
    // doesn't change; a new key goes to the end.
    void set(const std::string& key, QRVNObjectRef value)
    {
        for (auto& [k, v] : fields)
            if (k == key) {
                v = std::move(value);
                return;
            }
        fields.emplace_back(key, std::move(value));
    }

    std::string className() const override { return "TestNode"; }
    void encodeWithCoder(QRVNCoder& coder) const override
    {
        for (const auto& [k, v] : fields)
            coder.encodeObject(v, k);
    }
    QRVNObjectRef codedObjectForKey(const std::string& key) const override { return get(key); }
    // Goes through set, so it fills the empty slot that decode left for an alias without moving
    // the field.
    bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value) override
    {
        set(key, value);
        return true;
    }
    // Reads every key of its dictionary except "$class".
    static QRVNObjectRef decode(QRVNCoder& coder, const std::vector<std::string>& keys)
    {
        auto node = make();
        for (const auto& key : keys) {
            QRVNObjectRef value = coder.decodeObject(key);
            // An absent key is left out, but a pending alias gets a null slot that keeps its
            // place. With "a" a string, "b" absent and "r" pending, fields becomes a, r with r
            // null until replaceCodedObject fills it.
            if (value && !coder.isPendingAlias(value))
                node->set(key, value);
            else if (value)
                node->fields.emplace_back(key, nullptr);
        }
        return node;
    }
};

// A settings object stored through the model record: properties "name" (string) and "endpointId" (number).
class TestEndpointInfo : public QRVNModelObject {
public:
    // Each name listed here needs a branch in valueForKey and setValueForKey, since other names go
    // to the base class.
    TestEndpointInfo() { modelInfo()->setCodedProperties({"name", "endpointId"}); }
    std::optional<std::string> name;
    QRVNObjectRef endpointId;
    int decodedCalls = 0;

    std::string className() const override { return "TestEndpointInfo"; }
    QRVNObjectRef valueForKey(const std::string& key) const override
    {
        if (key == "name")
            return name ? QRVNString::make(*name) : nullptr;
        if (key == "endpointId")
            return endpointId;
        return QRVNModelObject::valueForKey(key);
    }
    void setValueForKey(const std::string& key, const QRVNObjectRef& value) override
    {
        if (key == "name") {
            auto s = qrvn_cast<QRVNString>(value);
            // A null or a value that is not a string clears the name instead of raising.
            name = s ? std::optional<std::string>(s->value()) : std::nullopt;
        } else if (key == "endpointId") {
            endpointId = value;
        } else {
            QRVNModelObject::setValueForKey(key, value);
        }
    }
    void wasDecoded() override { ++decodedCalls; }

protected:
    void copyFieldsTo(QRVNModelObject& target) const override
    {
        // The cast is unchecked, so target must be a TestEndpointInfo. The copy shares the
        // endpointId object, and decodedCalls is not carried over.
        auto& t = static_cast<TestEndpointInfo&>(target);
        t.name = name;
        t.endpointId = endpointId;
    }
};

// A class that derives from nothing the model record allows.
class TestOutsider : public QRVNObject {
public:
    std::string className() const override { return "TestOutsider"; }
};

inline void registerTestClasses()
{
    // The flag is shared by the whole program, so every test may call this function and the
    // classes are still registered once.
    static std::once_flag once;
    std::call_once(once, [] {
        QRVNClassRegistry::registerClass({"TestNode", "NSObject", [] { return std::static_pointer_cast<QRVNObject>(TestNode::make()); },
                                          [](QRVNCoder& coder) {
                                              // The node reads the keys of its dictionary in file order.
                                              auto& urba = static_cast<UrbaCoder&>(coder);
                                              (void)urba;
                                              // Just these six keys are read, in this order. A
                                              // test that stores a field under another name must
                                              // add it here, or the field is lost on reading.
                                              return TestNode::decode(coder, {"a", "b", "r", "x", "y", "self"});
                                          }});
        QRVNModelObject::registerModelClass<TestEndpointInfo>("TestEndpointInfo");
        QRVNClassRegistry::registerClass({"TestOutsider", "NSObject",
                                          [] { return std::static_pointer_cast<QRVNObject>(std::make_shared<TestOutsider>()); },
                                          [](QRVNCoder&) { return std::static_pointer_cast<QRVNObject>(std::make_shared<TestOutsider>()); }});
    });
}

} // namespace model_test
