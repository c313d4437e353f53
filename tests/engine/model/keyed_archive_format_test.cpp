// The keyed archive's format: golden bytes, aliases for shared objects and the root, per-kind rules in the
// property-list and JSON forms, scalar conversions and the reading entry points.

#include "ArchiveTestSupport.h"

#include "engine/model/PatchList.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNSet.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

using namespace model_test;

namespace {
// Fixture that runs registerTestClasses() before each test body, so a test can archive and read
// back objects without a registration step of its own.
class KeyedArchiveFormat : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
};

// Adds the entries in list order. That order matters to callers that compare exact text, since the
// archive writes "d", "t", "n" just as they were listed and not sorted.
std::shared_ptr<QRVNDictionary> dictWith(std::initializer_list<std::pair<std::string, QRVNObjectRef>> entries)
{
    auto d = QRVNDictionary::make();
    for (const auto& [k, v] : entries)
        d->setObject(k, v);
    return d;
}

// Passing no format selects the XML property list, which is what the .plist golden files hold. The
// JSON form has to be asked for by name.
std::string xmlOf(const QRVNObjectRef& root) { return text(UrbaCoder::archivedDataWithRootObject(root)); }
std::string jsonOf(const QRVNObjectRef& root) { return text(UrbaCoder::archivedDataWithRootObject(root, UrbaCoder::OutputFormat::JSON)); }
} // namespace

// A null root is valid input: it gives a complete document with an empty dictionary, not empty
// bytes or an exception.
TEST_F(KeyedArchiveFormat, archivingNothingWritesAnEmptyDictionary)
{
    EXPECT_EQ(xmlOf(nullptr), golden("empty-root.plist"));
}

// Writing and reading are checked apart. The second half decodes the golden file and not the bytes
// just written, so a matching change in writer and reader cannot hide a break with existing
// archives.
TEST_F(KeyedArchiveFormat, patchListIsWrittenWithItsKeysInCodingOrder)
{
    auto list = PatchList::make();
    list->setUuid("5B1C6E0A-2D3F-4A5B-8C6D-7E8F9A0B1C2D");
    list->setName("Favourites");
    list->setPatchIDs({"11111111-2222-3333-4444-555555555555", "66666666-7777-8888-9999-AAAAAAAAAAAA"});
    EXPECT_EQ(xmlOf(list), golden("patchlist.plist"));

    auto back = std::dynamic_pointer_cast<PatchList>(UrbaCoder::unarchiveObjectWithData(bytes(golden("patchlist.plist"))));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid(), "5B1C6E0A-2D3F-4A5B-8C6D-7E8F9A0B1C2D");
    EXPECT_EQ(back->name().value_or(""), "Favourites");
    EXPECT_EQ(back->patchIDs(), list->patchIDs());
}

// The graph holds a cycle, root to shared through "a" and back through "r", plus a second path to
// shared through "b". The writer must stop at both repeats: "r" becomes an alias to $root and "b"
// an alias to "a".
TEST_F(KeyedArchiveFormat, sharedObjectAndRootAreWrittenOnceThenAsAliases)
{
    auto root = TestNode::make();
    auto shared = TestNode::make();
    shared->set("r", root);
    root->set("a", shared);
    root->set("b", shared);
    EXPECT_EQ(xmlOf(root), golden("shared-graph.plist"));
    shared->fields.clear();   // break the cycle of the written graph

    auto back = std::dynamic_pointer_cast<TestNode>(UrbaCoder::unarchiveObjectWithData(bytes(golden("shared-graph.plist"))));
    ASSERT_TRUE(back);
    auto a = std::dynamic_pointer_cast<TestNode>(back->get("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(back->get("b"), a) << "the alias must give the very object read under \"a\"";
    EXPECT_EQ(a->get("r"), back) << "the alias to $root must give the root itself";
    // The decoded graph has the same cycle of shared pointers and would never be freed by itself.
    // It is taken apart after the identity checks, because those need the links in place.
    UrbaCoder::breakReferenceCycles(back);
    a->fields.clear();
}

// Looks first at the in-memory tree, where the second use must be a dictionary with the single
// entry $alias naming the key path "first". It then goes through bytes and compares references, so
// two equal copies would fail.
TEST_F(KeyedArchiveFormat, sameDictionaryUnderTwoKeysReadsBackAsOneObject)
{
    auto inner = dictWith({{"k", QRVNString::make("v")}});
    auto root = dictWith({{"first", inner}, {"second", inner}});
    auto tree = qrvn_cast<QRVNDictionary>(UrbaCoder::archivedPlistWithRootObject(root));
    ASSERT_TRUE(tree);
    auto alias = qrvn_cast<QRVNDictionary>(tree->objectForKey("second"));
    ASSERT_TRUE(alias);
    ASSERT_EQ(alias->count(), 1u);
    EXPECT_EQ(qrvn_cast<QRVNString>(alias->objectForKey("$alias"))->value(), "first");

    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(UrbaCoder::archivedDataWithRootObject(root)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->objectForKey("first"), back->objectForKey("second"));
}

// Strings are exempt from aliasing, even when the very same object is stored twice. Reading may
// therefore give two separate objects, which is why the last check uses qrvnEqual and not
// identity.
TEST_F(KeyedArchiveFormat, sameStringUnderTwoKeysIsWrittenTwiceInFull)
{
    auto s = QRVNString::make("twice");
    auto root = dictWith({{"x", s}, {"y", s}});
    const std::string xml = xmlOf(root);
    EXPECT_EQ(xml.find("$alias"), std::string::npos);
    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(bytes(xml)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(qrvnEqual(back->objectForKey("x"), back->objectForKey("y")));
}

TEST_F(KeyedArchiveFormat, jsonFormWritesDataDatesAndNullItsOwnWay)
{
    // Insertion order fixes the expected text. The bytes of "hi!" are 68 69 21 in hex, which is
    // "aGkh" in base64, and 1.5 has an exact binary form, so the date can be compared with plain
    // equality.
    auto root = dictWith({{"d", std::make_shared<QRVNData>(std::vector<std::uint8_t>{'h', 'i', '!'})},
                          {"t", std::make_shared<QRVNDate>(1.5)},
                          {"n", QRVNNull::null()}});
    EXPECT_EQ(jsonOf(root), R"({"d":{"$class":"NSData","$data":"aGkh"},"t":{"$class":"NSDate","NS.time":1.5},"n":null})");

    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(bytes(jsonOf(root))));
    ASSERT_TRUE(back);
    auto data = qrvn_cast<QRVNData>(back->objectForKey("d"));
    ASSERT_TRUE(data);
    EXPECT_EQ(text(data->bytes()), "hi!");
    auto date = qrvn_cast<QRVNDate>(back->objectForKey("t"));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->secondsSinceReferenceDate(), 1.5);
    EXPECT_TRUE(QRVNNull::isNull(back->objectForKey("n")));
}

// The $data key alone is enough to mark a dictionary as data; $class is optional here. "AAEC" is
// base64 for the bytes 0, 1, 2.
TEST_F(KeyedArchiveFormat, dataDictionaryWithoutClassReadsAsData)
{
    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(bytes(R"({"d":{"$data":"AAEC"}})")));
    ASSERT_TRUE(back);
    auto data = qrvn_cast<QRVNData>(back->objectForKey("d"));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bytes(), (std::vector<std::uint8_t>{0, 1, 2}));
}

// Property lists have no null value, so null becomes a dictionary holding nothing but its class
// name, unlike the bare null of the JSON form. Set members get numbered keys, NS.object.0 onwards,
// and the growable flag survives through the class name NSMutableSet.
TEST_F(KeyedArchiveFormat, propertyListFormWritesNullAndGrowableSetAsObjects)
{
    auto set = std::make_shared<QRVNSet>(true);
    set->add(QRVNString::make("in-a"));
    set->add(QRVNString::make("in-b"));
    auto root = dictWith({{"n", QRVNNull::null()}, {"s", set}});
    auto tree = qrvn_cast<QRVNDictionary>(UrbaCoder::archivedPlistWithRootObject(root));
    ASSERT_TRUE(tree);
    auto null = qrvn_cast<QRVNDictionary>(tree->objectForKey("n"));
    ASSERT_TRUE(null);
    EXPECT_EQ(null->count(), 1u);
    EXPECT_EQ(qrvn_cast<QRVNString>(null->objectForKey("$class"))->value(), "NSNull");
    auto setDict = qrvn_cast<QRVNDictionary>(tree->objectForKey("s"));
    ASSERT_TRUE(setDict);
    EXPECT_EQ(qrvn_cast<QRVNString>(setDict->objectForKey("$class"))->value(), "NSMutableSet");
    EXPECT_EQ(qrvn_cast<QRVNString>(setDict->objectForKey("NS.object.0"))->value(), "in-a");
    EXPECT_EQ(qrvn_cast<QRVNString>(setDict->objectForKey("NS.object.1"))->value(), "in-b");

    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(UrbaCoder::archivedDataWithRootObject(root)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(QRVNNull::isNull(back->objectForKey("n")));
    auto backSet = qrvn_cast<QRVNSet>(back->objectForKey("s"));
    ASSERT_TRUE(backSet);
    EXPECT_TRUE(backSet->isGrowable());
    EXPECT_TRUE(backSet->isEqual(*set));
}

// A null field is dropped when writing, not stored as a null object. On reading, decodeObject
// returns nullptr for it, and containsValue is the call that tells whether the key is there.
TEST_F(KeyedArchiveFormat, absentValueLeavesKeyOutAndReadsAsNothing)
{
    auto node = TestNode::make();
    node->set("x", nullptr);
    node->set("y", QRVNString::make("present"));
    const auto data = UrbaCoder::archivedDataWithRootObject(node);
    auto coder = UrbaCoder::initForReadingWithData(&data);
    EXPECT_FALSE(coder->containsValue("x"));
    EXPECT_EQ(coder->decodeObject("x"), nullptr);
    EXPECT_TRUE(coder->containsValue("y"));
}

TEST_F(KeyedArchiveFormat, scalarsConvertFromNumbersAndNumericText)
{
    const auto data = bytes(R"({"text":"12","real":"2.5","big":4294967298,"flag":"YES","num":3.75,"bad":{"x":1}})");
    auto coder = UrbaCoder::initForReadingWithData(&data);
    EXPECT_EQ(coder->outputFormat(), UrbaCoder::OutputFormat::JSON);
    // One row per key, with the result expected from each of the four decode calls on that same
    // stored value.
    struct Case { const char* key; std::int32_t i32; std::int64_t i64; double d; bool b; };
    // Integers drop the fraction, so "2.5" gives 2 and 3.75 gives 3. "YES" is true as a bool but 0
    // as a number. A dictionary under the key reads just like an absent key: zero and false, with
    // no exception.
    const Case cases[] = {
        {"text", 12, 12, 12.0, true},
        {"real", 2, 2, 2.5, true},
        {"big", 0, 4294967298LL, 4294967298.0, true},   // outside 32 bits: refused, below
        {"flag", 0, 0, 0.0, true},
        {"num", 3, 3, 3.75, true},
        {"bad", 0, 0, 0.0, false},
        {"absent", 0, 0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // 4294967298 is 2^32 + 2, so plain narrowing would quietly yield 2. The 32-bit call throws
        // instead, while the 64-bit, double and bool calls still accept the value; the 0 in the
        // i32 column is not used for this row.
        if (std::string(c.key) == "big")
            EXPECT_THROW(coder->decodeInt32(c.key), QRVNException);
        else
            EXPECT_EQ(coder->decodeInt32(c.key), c.i32);
        EXPECT_EQ(coder->decodeInt64(c.key), c.i64);
        EXPECT_DOUBLE_EQ(coder->decodeDouble(c.key), c.d);
        EXPECT_EQ(coder->decodeBool(c.key), c.b);
    }
}

// Decoding a whole archive accepts an array at the top, but a coder looks values up by key and so
// insists on a dictionary.
TEST_F(KeyedArchiveFormat, jsonArrayRootDecodesButCannotBeReadKeyByKey)
{
    const auto data = bytes(R"([1,"two",{"k":true}])");
    auto array = qrvn_cast<QRVNArray>(UrbaCoder::unarchiveObjectWithData(data));
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->isGrowable());
    EXPECT_EQ(array->count(), 3u);
    try {
        UrbaCoder::initForReadingWithData(&data);
        FAIL() << "an array root must be refused";
    } catch (const QRVNException& e) {
        EXPECT_EQ(e.name(), "UrbaCoderException");
        EXPECT_NE(e.reason().find("requires that the root object in the plist data is an NSDictionary"), std::string::npos);
    }
    const auto garbage = bytes("\x01\x02 not an archive");
    try {
        UrbaCoder::initForReadingWithData(&garbage);
        FAIL() << "unparseable bytes must be refused";
    } catch (const QRVNException& e) {
        EXPECT_EQ(e.reason(), "initForReadingWithData: method was unable to parse the supplied data.");
    }
    // The two entry points report unparseable bytes differently: creating a coder throws, while
    // unarchiveObjectWithData returns null. Callers of the latter must check the result.
    EXPECT_EQ(UrbaCoder::unarchiveObjectWithData(garbage), nullptr);
}

// The reading format is detected from the data, since no format is passed in when reading.
TEST_F(KeyedArchiveFormat, binaryFormRoundTripsAndSetsTheReadingFormat)
{
    auto list = PatchList::make();
    list->setName("Bin");
    list->setPatchIDs({"A", "B"});
    const auto data = UrbaCoder::archivedDataWithRootObject(list, UrbaCoder::OutputFormat::Binary);
    // Guards the iterator arithmetic on the next line, which would run past the end of a shorter
    // buffer.
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ(text(std::vector<std::uint8_t>(data.begin(), data.begin() + 8)), "bplist00");
    auto back = std::dynamic_pointer_cast<PatchList>(UrbaCoder::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->patchIDs(), list->patchIDs());
    EXPECT_EQ(UrbaCoder::initForReadingWithData(&data)->outputFormat(), UrbaCoder::OutputFormat::Binary);
}

// An entry of an unknown class vanishes from a dictionary, but in an array a null object takes its
// slot. Dropping it there would move "kept" from index 1 to index 0 and upset anything that relies
// on positions.
TEST_F(KeyedArchiveFormat, unknownClassEntryIsLeftOutAndArraySlotKeepsItsPlace)
{
    const auto data = bytes(R"({"gone":{"$class":"NSWindowController"},"list":[{"$class":"Nope"},"kept"]})");
    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->contains("gone"));
    auto list = qrvn_cast<QRVNArray>(back->objectForKey("list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2u);
    EXPECT_TRUE(QRVNNull::isNull(list->at(0)));
    EXPECT_EQ(qrvn_cast<QRVNString>(list->at(1))->value(), "kept");
}

// An alias that cannot be resolved does not fail the whole read. It follows the same rule as an
// unknown class: no entry in a dictionary, a null object in an array.
TEST_F(KeyedArchiveFormat, aliasNamingNothingLeavesNothing)
{
    const auto data = bytes(R"({"a":{"$alias":"nowhere"},"list":[{"$alias":"nowhere.either"}]})");
    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->contains("a"));
    EXPECT_TRUE(QRVNNull::isNull(qrvn_cast<QRVNArray>(back->objectForKey("list"))->at(0)));
}

// Key paths are spelled out only once an alias is met; they must name what they always named. Keys may hold
// dots, so two values can share a path: the one finished later is the one named. Forward and backward aliases
// and aliases deep inside plain containers all resolve.
TEST_F(KeyedArchiveFormat, aliasesFindTheirTargetsByKeyPathWhereverTheyStand)
{
    // "a.b" is the path both of the top-level key with a dot and of "b" inside "a"; the nested one
    // is finished later, so "first" gets v = 2. Array indexes are path parts too: list.1.deep.0
    // goes to the second item of "list", its "deep" array, then the number 0.
    const auto data = bytes(R"({"a.b":{"v":1},"a":{"b":{"v":2}},"first":{"$alias":"a.b"},)"
                            R"("list":[{"$alias":"later.x"},{"deep":[0,{"$alias":"list.1.deep.0"}]}],)"
                            R"("later":{"x":{"v":3}},"again":{"$alias":"later.x"}})");
    auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(data));
    ASSERT_TRUE(back);
    auto nestedB = qrvn_cast<QRVNDictionary>(back->objectForKey("a"))->objectForKey("b");
    EXPECT_EQ(back->objectForKey("first"), nestedB) << "the value finished later under the shared path";
    auto list = qrvn_cast<QRVNArray>(back->objectForKey("list"));
    ASSERT_TRUE(list);
    auto laterX = qrvn_cast<QRVNDictionary>(back->objectForKey("later"))->objectForKey("x");
    EXPECT_EQ(list->at(0), laterX) << "an alias to a value read after it";
    EXPECT_EQ(back->objectForKey("again"), laterX);
    auto deep = qrvn_cast<QRVNArray>(qrvn_cast<QRVNDictionary>(list->at(1))->objectForKey("deep"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(qrvn_cast<QRVNNumber>(deep->at(1))->int64Value(), 0) << "an alias to a plain value inside an array";
}

// A value outside its field's range names its full key path, however deep it sits.
TEST_F(KeyedArchiveFormat, aRefusedValueNamesItsFullKeyPath)
{
    // The bad value is 2^32, whose low 32 bits are all zero, so truncation would pass as a
    // plausible 0. It sits in the second module so that the path must carry index 1, and the
    // refusal reaches the caller through the error argument.
    const auto data = bytes(R"({"$class":"Patch","modules":[{"$class":"Module"},{"$class":"Module","params":{"P1":)"
                            R"({"$class":"ParamChoice","name":"c","value":4294967296}}}]})");
    QRVNError error;
    EXPECT_FALSE(UrbaCoder::unarchiveObjectOfClassWithData(data, "Patch", &error));
    EXPECT_NE(error.localizedDescription.find("\"modules.1.params.P1.value\" in the archive is outside the range of a 32-bit integer"),
              std::string::npos)
        << error.localizedDescription;
}

// Our writer and libplist agree byte for byte wherever libplist keeps the data intact.
TEST_F(KeyedArchiveFormat, xmlWriterMatchesLibplistOnOrdinaryValues)
{
    // 100 bytes make 136 base64 characters, which libplist breaks over several lines. The blob is
    // used at two nesting depths below because indentation affects where the lines break.
    std::vector<std::uint8_t> blob(100);
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<std::uint8_t>(i * 7);
    // Covers number texts that are easy to get wrong: whole reals that must stay reals, 0.1 with
    // no exact binary form, and a small negative with an exponent. Empty containers and a one-byte
    // blob, which needs base64 padding, are here too.
    auto inner = QRVNArray::make({QRVNNumber::integer(-5), QRVNNumber::real(0.1), QRVNNumber::real(1.0), QRVNNumber::real(0.0),
                                  QRVNNumber::real(-2.25e-9), QRVNDictionary::make(), QRVNArray::make(),
                                  std::make_shared<QRVNData>(blob), std::make_shared<QRVNData>(std::vector<std::uint8_t>{1})});
    // The key and the string both hold characters that need escaping in XML, and the string adds a
    // non-ASCII letter and quotes. 604800 seconds is exactly seven days after the reference date.
    auto tree = dictWith({{"b<&>", QRVNNumber::boolean(true)},
                          {"f", QRVNNumber::boolean(false)},
                          {"s", QRVNString::make("é & <tag> \"q\"")},
                          {"empty", QRVNString::make("")},
                          {"date", std::make_shared<QRVNDate>(604800.0)},
                          {"nested", inner},
                          {"data", std::make_shared<QRVNData>(blob)}});
    const auto ours = UrbaPlistWriter::xml(tree);
    ASSERT_TRUE(ours);
    // libplist gets the tree through our binary writer, so this comparison depends on that writer
    // as well: a value or key order lost there would show up as a difference in the XML.
    const auto bin = UrbaPlistWriter::binary(tree);
    ASSERT_TRUE(bin);
    plist_t parsed = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bin->data()), static_cast<std::uint32_t>(bin->size()), &parsed);
    ASSERT_TRUE(parsed);
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(parsed, &xml, &length);
    // Copies the text before libplist's buffer is released. Both the buffer and the parsed tree
    // belong to the caller and are freed before the comparison.
    const std::string theirs(xml, length);
    plist_to_xml_free(xml);
    plist_free(parsed);
    EXPECT_EQ(text(*ours), theirs);
}

TEST_F(KeyedArchiveFormat, charactersXmlCannotHoldAreLeftOutNotTheRestOfTheText)
{
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the one character 0x1b. XML 1.0 forbids 0x01 and 0xff is not valid UTF-8, so both go,
    // while the tab is allowed and stays.
    auto tree = dictWith({{"s", QRVNString::make(std::string("a\x01" "b\xff" "c\ttab"))}});
    const auto xml = UrbaPlistWriter::xml(tree);
    ASSERT_TRUE(xml);
    EXPECT_NE(text(*xml).find("<string>abc\ttab</string>"), std::string::npos);
}

TEST_F(KeyedArchiveFormat, conditionalObjectIsWrittenOnlyWhenAlreadyRecorded)
{
    auto seen = QRVNDictionary::make();
    auto unseen = QRVNDictionary::make();
    // Declared before the coder, which is given its address, so that the buffer outlives it.
    std::vector<std::uint8_t> data;
    UrbaCoder coder(&data);
    auto root = TestNode::make();
    root->set("a", seen);
    // Must come before the conditional calls: encoding the root is what records "seen", through
    // field "a". "unseen" is never reached from the root, so its key is not written.
    coder.encodeRootObject(root);
    coder.encodeConditionalObject(seen, "x");
    coder.encodeConditionalObject(unseen, "y");
    ASSERT_TRUE(coder.finishEncoding());
    // Parses the bytes without decoding them as an archive, so the checks see which keys were
    // really written and no alias handling comes in between.
    auto back = qrvn_cast<QRVNDictionary>(UrbaPlistReader::parse(data.data(), data.size()).tree);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->contains("x"));
    EXPECT_FALSE(back->contains("y"));
}

// Compares against literal texts on purpose. These strings are part of the stored format, so
// changing a constant would make existing archives unreadable even if writer and reader still
// agreed with each other.
TEST_F(KeyedArchiveFormat, exportedKeysAndExceptionNameHoldTheArchiveTexts)
{
    EXPECT_STREQ(UrbaCoderClassNameKey, "$class");
    EXPECT_STREQ(UrbaCoderRootObjectKey, "$root");
    EXPECT_STREQ(UrbaCoderObjectAliasKey, "$alias");
    EXPECT_STREQ(UrbaCoderBase64DataKey, "$data");
    EXPECT_STREQ(UrbaCoderException, "UrbaCoderException");
    EXPECT_STREQ(UrbaCoder::classNameKey(), "$class");
}
