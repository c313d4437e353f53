#pragma once
// Hostile archives from other machines, built byte by byte: binary property lists whose objects share
// references (expanding exponentially when copied), deeply nested lists, integers beyond 64 bits and patches
// whose one module object stands in many places. Used by the hostile-archive tests and the archive benchmark.

#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

// A binary property list of the given objects; every object is written as given, references are 4 bytes.
class BinaryListBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    std::uint32_t add(Bytes object)
    {
        objects_.push_back(std::move(object));
        return static_cast<std::uint32_t>(objects_.size() - 1);
    }
    std::uint32_t next() const { return static_cast<std::uint32_t>(objects_.size()); }
    // Gives an object added early (as a placeholder) its bytes once its references are known.
    void replace(std::uint32_t at, Bytes object) { objects_[at] = std::move(object); }

    static Bytes ascii(const std::string& text)
    {
        Bytes b = counted(0x50, text.size());
        b.insert(b.end(), text.begin(), text.end());
        return b;
    }
    static Bytes integer128(std::uint64_t high, std::uint64_t low)
    {
        Bytes b{0x14};
        put(b, high, 8);
        put(b, low, 8);
        return b;
    }
    static Bytes array(const std::vector<std::uint32_t>& refs) { return container(0xA0, refs, {}); }
    static Bytes dictionary(const std::vector<std::uint32_t>& keys, const std::vector<std::uint32_t>& values)
    {
        return container(0xD0, keys, values);
    }

    Bytes build(std::uint32_t top) const
    {
        Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t table = out.size();
        for (const auto offset : offsets)
            put(out, offset, 4);
        Bytes trailer(6, 0);
        trailer.push_back(4);   // offset size
        trailer.push_back(4);   // reference size
        put(trailer, objects_.size(), 8);
        put(trailer, top, 8);
        put(trailer, table, 8);
        out.insert(out.end(), trailer.begin(), trailer.end());
        return out;
    }

private:
    std::vector<Bytes> objects_;

    static void put(Bytes& b, std::uint64_t v, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static Bytes counted(std::uint8_t kind, std::size_t n)
    {
        if (n < 15)
            return Bytes{static_cast<std::uint8_t>(kind | n)};
        Bytes b{static_cast<std::uint8_t>(kind | 0x0F), 0x12};
        put(b, n, 4);
        return b;
    }
    static Bytes container(std::uint8_t kind, const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second)
    {
        Bytes b = counted(kind, first.size());
        for (const auto ref : first)
            put(b, ref, 4);
        for (const auto ref : second)
            put(b, ref, 4);
        return b;
    }
};

// Each level an array holding `references` references to the next level; the last level is a string. Copied
// out, the tree holds references^levels strings.
inline std::vector<std::uint8_t> sharedReferenceChain(int references, int levels)
{
    BinaryListBuilder list;
    for (int level = 0; level < levels; ++level)
        list.add(BinaryListBuilder::array(std::vector<std::uint32_t>(static_cast<std::size_t>(references), static_cast<std::uint32_t>(level + 1))));
    list.add(BinaryListBuilder::ascii("x"));
    return list.build(0);
}

// A dictionary of `keys` keys ("k0", "k1", ...) whose values are all one shared dictionary {"a": []}.
inline std::vector<std::uint8_t> wideDictionaryOfOneSharedValue(int keys)
{
    BinaryListBuilder list;
    const auto root = list.add({});
    const auto a = list.add(BinaryListBuilder::ascii("a"));
    const auto empty = list.add(BinaryListBuilder::array({}));
    const auto shared = list.add(BinaryListBuilder::dictionary({a}, {empty}));
    std::vector<std::uint32_t> names;
    for (int i = 0; i < keys; ++i)
        names.push_back(list.add(BinaryListBuilder::ascii("k" + std::to_string(i))));
    list.replace(root, BinaryListBuilder::dictionary(names, std::vector<std::uint32_t>(names.size(), shared)));
    return list.build(root);
}

// `levels` dictionaries inside each other, each with one key of `keyLength` characters, around an array of
// `width` references to one shared empty array: every value deep down has a key path of levels x keyLength.
inline std::vector<std::uint8_t> longKeysAboveASharedArray(int levels, int keyLength, int width)
{
    BinaryListBuilder list;
    for (int level = 0; level < levels; ++level) {
        const auto key = list.next() + 1;
        list.add(BinaryListBuilder::dictionary({key}, {key + 1}));
        list.add(BinaryListBuilder::ascii(std::string(static_cast<std::size_t>(keyLength), static_cast<char>('a' + level % 26))));
    }
    const auto array = list.next();
    list.add(BinaryListBuilder::array(std::vector<std::uint32_t>(static_cast<std::size_t>(width), array + 1)));
    list.add(BinaryListBuilder::array({}));
    return list.build(0);
}

// `levels` one-element arrays inside each other around an empty one.
inline std::vector<std::uint8_t> nestedArrays(int levels)
{
    BinaryListBuilder list;
    for (int level = 0; level < levels; ++level)
        list.add(BinaryListBuilder::array({static_cast<std::uint32_t>(level + 1)}));
    list.add(BinaryListBuilder::array({}));
    return list.build(0);
}

// A Patch record whose "name" sits `levels` arrays deep.
inline std::vector<std::uint8_t> patchWithDeepName(int levels)
{
    BinaryListBuilder list;
    const auto classKey = list.add(BinaryListBuilder::ascii("$class"));
    const auto className = list.add(BinaryListBuilder::ascii("Patch"));
    const auto nameKey = list.add(BinaryListBuilder::ascii("name"));
    const auto root = list.add(BinaryListBuilder::dictionary({classKey, nameKey}, {className, list.next() + 1}));
    for (int level = 0; level < levels; ++level)
        list.add(BinaryListBuilder::array({list.next() + 1}));
    list.add(BinaryListBuilder::ascii("deep"));
    return list.build(root);
}

// A binary Patch record whose "patchVersion" is the 128-bit integer high:low.
inline std::vector<std::uint8_t> binaryPatchWithVersion(std::uint64_t high, std::uint64_t low)
{
    BinaryListBuilder list;
    const auto classKey = list.add(BinaryListBuilder::ascii("$class"));
    const auto className = list.add(BinaryListBuilder::ascii("Patch"));
    const auto versionKey = list.add(BinaryListBuilder::ascii("patchVersion"));
    const auto version = list.add(BinaryListBuilder::integer128(high, low));
    const auto root = list.add(BinaryListBuilder::dictionary({classKey, versionKey}, {className, version}));
    return list.build(root);
}

// A JSON Patch whose modules array holds one module object `copies` times (the first in full, then aliases).
inline std::string patchWithOneModuleManyTimes(int copies)
{
    std::string modules = R"({"$class":"Module","uuid":"M","moduleType":"osc","name":"Osc","params":{},"ports":{}})";
    for (int i = 1; i < copies; ++i)
        modules += R"(,{"$alias":"modules.0"})";
    return R"({"$class":"Patch","modules":[)" + modules + "]}";
}

} // namespace hostile
