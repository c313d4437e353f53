// The versioned stored record of settings objects, read and written through the keyed archiver: its keys and
// order, the version and class checks with their error codes, placeholders, and unknown features kept across
// repeated re-archiving.

#include "ArchiveTestSupport.h"

#include "foundation/model/QRVNModelAllowedSet.h"
#include "foundation/model/QRVNModelCoder.h"
#include "foundation/model/QRVNModelConstants.h"
#include "foundation/model/QRVNModelObjectStored.h"
#include "foundation/model/QRVNModelPlaceholder.h"
#include "foundation/model/QRVNNull.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace model_test;

namespace {
// The helpers build JSON records as text, from the inside out: feature() entries go into info(),
// which goes into recordText(), which read() decodes. That lets a test state versions, behaviours
// and class names the live classes would not write themselves. Nothing is escaped, so names
// containing quotes or backslashes would break the JSON.
class StoredRecord : public ::testing::Test {
protected:
    // Records name their class by string, so the test classes have to be registered before
    // anything is read.
    void SetUp() override { registerTestClasses(); }

    // Hands the decoder to the model coder as a callback and returns null on refusal. The error is
    // filled in for a refused record but left alone when the decoder itself yields nothing.
    static QRVNObjectRef read(const std::string& archive, QRVNError* error)
    {
        return QRVNModelCoder::unarchiveRootObjectFromData(bytes(archive), [](const std::vector<std::uint8_t>& d) { return UrbaCoder::unarchiveObjectWithData(d); },
                                                          error);
    }

    // An empty argument leaves its key out altogether, which is how the tests get a record without
    // objectType or modelInfo. Pass "{}" for props that are present but empty. objectType is put
    // in quotes here; info and props must already be JSON.
    static std::string recordText(const std::string& objectType, const std::string& info, const std::string& props)
    {
        return std::string(R"({"$class":"QRVNModelObjectStored")") + (objectType.empty() ? "" : R"(,"objectType":")" + objectType + "\"") +
               (info.empty() ? "" : ",\"modelInfo\":" + info) + (props.empty() ? "" : ",\"featureProperties\":" + props) + "}";
    }

    // features is a comma-separated run of feature() results without braces, which are added here;
    // an empty string gives an empty dictionary. With unknownBehavior 0 an unknown class is
    // refused, with 1 it reads as a placeholder.
    static std::string info(int version, int unknownBehavior, const std::string& features)
    {
        return R"({"$class":"QRVNModelInfo","versionNumber":)" + std::to_string(version) + R"(,"features":{)" + features +
               R"(},"unknownClassBehavior":)" + std::to_string(unknownBehavior) + "}";
    }

    // The behaviour decides what happens when the class doesn't support the feature: 0 reads the
    // object and keeps the feature's values, 1 gives a placeholder, 2 refuses the record.
    static std::string feature(const std::string& name, std::initializer_list<const char*> props, int behavior)
    {
        std::string out = "\"" + name + R"(":{"$class":"QRVNModelFeature","name":")" + name + R"(","properties":{"$class":"NSMutableSet")";
        int i = 0;
        // The set is spelled as numbered keys, so {"hue", "tint"} becomes "NS.object.0":"hue" and
        // "NS.object.1":"tint".
        for (const char* p : props)
            out += ",\"NS.object." + std::to_string(i++) + "\":\"" + p + "\"";
        return out + R"(},"unsupportedBehavior":)" + std::to_string(behavior) + "}";
    }
};
} // namespace

TEST_F(StoredRecord, objectArchivesAsRecordWithItsCodedPropertiesInOrder)
{
    auto object = std::make_shared<TestEndpointInfo>();
    object->name = "Launch Control";
    object->endpointId = QRVNNumber::integer(42);
    // Compares the whole text, so a change in key order or layout fails here even if the values
    // still read back correctly.
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(object)), golden("endpoint-record.plist"));

    QRVNError error;
    // Reads the golden file rather than the text just written, so a matching mistake in writer and
    // reader can't cancel out.
    auto back = std::dynamic_pointer_cast<TestEndpointInfo>(read(golden("endpoint-record.plist"), &error));
    ASSERT_TRUE(back) << error.localizedDescription;
    EXPECT_EQ(back->name.value_or(""), "Launch Control");
    EXPECT_TRUE(qrvnEqual(back->endpointId, QRVNNumber::integer(42)));
    EXPECT_EQ(back->decodedCalls, 1) << "wasDecoded is called once after reading";
}

TEST_F(StoredRecord, absentValueIsWrittenAsNullAndReadBackAsAbsent)
{
    auto object = std::make_shared<TestEndpointInfo>();
    object->name = "only a name";
    // Looks at the property list before it becomes text, so the null can be checked as the
    // dictionary that stands for it.
    auto tree = qrvn_cast<QRVNDictionary>(UrbaCoder::archivedPlistWithRootObject(object));
    auto props = qrvn_cast<QRVNDictionary>(tree->objectForKey("featureProperties"));
    auto null = qrvn_cast<QRVNDictionary>(props->objectForKey("endpointId"));
    // Stops the test if the key was left out, since the next line dereferences the result.
    ASSERT_TRUE(null);
    EXPECT_EQ(qrvn_cast<QRVNString>(null->objectForKey("$class"))->value(), "NSNull");

    auto back = std::dynamic_pointer_cast<TestEndpointInfo>(UrbaCoder::unarchiveObjectWithData(UrbaCoder::archivedDataWithRootObject(object)));
    ASSERT_TRUE(back);
    // The property comes back as a null pointer, not as an object representing null, so callers
    // can keep testing for absence the same way.
    EXPECT_EQ(back->endpointId, nullptr);
}

TEST_F(StoredRecord, errorTableGivesCodeAndDescriptionPerRefusal)
{
    const std::string props = R"({"name":"n","endpointId":1})";
    // Lists the two properties that TestEndpointInfo codes, so rows using it are refused for some
    // other reason than their property list.
    const std::string coded = feature("_codedProperties", {"name", "endpointId"}, 0);
    struct Case { const char* what; std::string archive; long long code; const char* description; };
    // Two rows share code 3, as a missing modelInfo is refused like a wrong version. Code 1 has
    // two texts: a type that names no class gives the general one, while a class that exists but
    // isn't allowed is named in the message.
    const Case cases[] = {
        {"version 2", recordText("TestEndpointInfo", info(2, 0, coded), props), 3, "Unsupported Version Number Decoded"},
        {"no model info", recordText("TestEndpointInfo", "", props), 3, "Unsupported Version Number Decoded"},
        {"type names no class", recordText("NoSuchClass", info(1, 0, coded), props), 1, "Unknown Class Decoded"},
        {"class outside the allowed set", recordText("TestOutsider", info(1, 0, ""), props), 1, "Unknown Class TestOutsider Decoded"},
        {"model class not allowed", recordText("Patch", info(1, 0, ""), props), 1, "Unknown Class Patch Decoded"},
        {"unsupported feature behaviour 2", recordText("TestEndpointInfo", info(1, 0, coded + "," + feature("future", {"x"}, 2)), props), 2,
         "Unsupported Feature Loaded"},
        {"stored property the class lacks", recordText("TestEndpointInfo", info(1, 0, feature("_codedProperties", {"colour"}, 0)), props), 0,
         "General Error"},
        {"record without objectType", recordText("", info(1, 0, coded), props), 0, "General Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh error for each row, so a code left by the previous refusal can't satisfy the
        // next check.
        QRVNError error;
        EXPECT_EQ(read(c.archive, &error), nullptr);
        // Domain and description are checked along with the code because 0 is a genuine code here
        // and would say little by itself.
        EXPECT_EQ(error.domain, "com.Quorvane.Model.ErrorDomain");
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription, c.description);
    }
}

TEST_F(StoredRecord, decoderThatAnswersNothingLeavesTheErrorUntouched)
{
    QRVNError error;
    // 77 is none of the codes in the table above, so finding it afterwards shows the error was not
    // written.
    error.code = 77;
    EXPECT_EQ(read("neither plist nor json", &error), nullptr);
    EXPECT_EQ(error.code, 77);
}

TEST_F(StoredRecord, unknownClassWithPlaceholderBehaviourRoundTripsUnchanged)
{
    // The 1 passed to info() asks for a placeholder when the class is unknown; with 0 the same
    // record would be refused with code 1.
    const std::string archive = recordText("FutureThing", info(1, 1, feature("_codedProperties", {"shape"}, 0)), R"({"shape":"star"})");
    QRVNError error;
    auto placeholder = std::dynamic_pointer_cast<QRVNModelPlaceholder>(read(archive, &error));
    ASSERT_TRUE(placeholder) << error.localizedDescription;
    EXPECT_TRUE(placeholder->isPlaceholder());
    // The placeholder has no "shape" member of its own; the stored value stays reachable by
    // property name.
    EXPECT_EQ(qrvn_cast<QRVNString>(placeholder->featurePropertyNamed("shape"))->value(), "star");

    auto first = UrbaCoder::archivedJSONWithRootObject(placeholder);
    // Writes the placeholder, reads that text back and writes it again below. The two written
    // texts are compared with each other, not with the handmade input, whose formatting may
    // differ.
    auto again = std::dynamic_pointer_cast<QRVNModelPlaceholder>(read(text(UrbaCoder::archivedDataWithRootObject(placeholder, UrbaCoder::OutputFormat::JSON)), &error));
    ASSERT_TRUE(again);
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(again, UrbaCoder::OutputFormat::JSON)),
              text(UrbaCoder::archivedDataWithRootObject(placeholder, UrbaCoder::OutputFormat::JSON)));
    auto tree = qrvn_cast<QRVNDictionary>(first);
    // The record must carry the original type name, not the placeholder's class, so a build that
    // knows FutureThing can read it.
    EXPECT_EQ(qrvn_cast<QRVNString>(tree->objectForKey("objectType"))->value(), "FutureThing");
}

TEST_F(StoredRecord, unknownFeatureIsKeptAcrossRepeatedRearchiving)
{
    // "colours" is unknown to the class but has behaviour 0, so the object loads and hue and tint
    // are carried along. tint is null to cover a kept value that is present but empty.
    const std::string archive = recordText("TestEndpointInfo",
                                           info(1, 0, feature("_codedProperties", {"name", "endpointId"}, 0) + "," + feature("colours", {"hue", "tint"}, 0)),
                                           R"({"name":"pad","endpointId":7,"hue":0.5,"tint":null})");
    QRVNError error;
    auto object = std::dynamic_pointer_cast<TestEndpointInfo>(read(archive, &error));
    ASSERT_TRUE(object) << error.localizedDescription;
    // Keeping a feature's data doesn't make it supported: the live object must still deny it.
    EXPECT_FALSE(object->modelInfo()->supportsFeatureWithName("colours"));

    std::string previous;
    std::shared_ptr<TestEndpointInfo> current = object;
    // Each round reads what the previous one wrote. Round 0 has nothing to compare with and sets
    // the baseline; rounds 1 and 2 must reproduce it, which would expose data that is lost or
    // duplicated a little at a time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string written = text(UrbaCoder::archivedDataWithRootObject(current));
        if (!previous.empty()) {
            EXPECT_EQ(written, previous) << "every re-archive writes the same record";
        }
        EXPECT_NE(written.find("<key>colours</key>"), std::string::npos);
        // Matches the tabs and newline too, so hue must appear as a key of its own at this depth
        // with its value intact.
        EXPECT_NE(written.find("<key>hue</key>\n\t\t<real>0.5</real>"), std::string::npos);
        EXPECT_EQ(current->modelInfo()->features().size(), 1u) << "the live object's features stay as its class declared them";
        previous = written;
        current = std::dynamic_pointer_cast<TestEndpointInfo>(read(written, &error));
        ASSERT_TRUE(current);
    }
}

// A record nested in another record's values (a settings object holding one of a class this build lacks) stands a
// placeholder in for that value; the outer object still reads, and archiving it writes the nested record again.
TEST_F(StoredRecord, nestedRecordOfUnknownClassStandsAPlaceholderInsideItsOwner)
{
    // The first way to a placeholder: a class nobody knows, with unknown-class behaviour 1.
    const std::string nested = recordText("FutureThing", info(1, 1, feature("_codedProperties", {"shape"}, 0)), R"({"shape":"star"})");
    // The second way: a known class whose unsupported feature "later" has behaviour 1.
    const std::string nestedByFeature =
        recordText("TestEndpointInfo", info(1, 0, feature("_codedProperties", {"name"}, 0) + "," + feature("later", {"p"}, 1)), R"({"name":"in","p":1})");
    for (const auto& [what, inner] : {std::pair{"unknown class", nested}, std::pair{"placeholder feature", nestedByFeature}}) {
        SCOPED_TRACE(what);
        // The nested record is spliced in unquoted as the value of endpointId. The outer record
        // has no unsupported feature and unknown-class behaviour 0, so the inner placeholder must
        // not spread to its owner.
        const std::string archive =
            recordText("TestEndpointInfo", info(1, 0, feature("_codedProperties", {"name", "endpointId"}, 0)), R"({"name":"outer","endpointId":)" + inner + "}");
        QRVNError error;
        auto object = std::dynamic_pointer_cast<TestEndpointInfo>(read(archive, &error));
        ASSERT_TRUE(object) << error.localizedDescription;
        auto placeholder = std::dynamic_pointer_cast<QRVNModelPlaceholder>(object->endpointId);
        ASSERT_TRUE(placeholder);

        const std::string written = text(UrbaCoder::archivedDataWithRootObject(object));
        auto again = std::dynamic_pointer_cast<TestEndpointInfo>(read(written, &error));
        ASSERT_TRUE(again) << error.localizedDescription;
        ASSERT_TRUE(std::dynamic_pointer_cast<QRVNModelPlaceholder>(again->endpointId));
        // Compares the second writing with the first, so the nested record has to survive a full
        // read and write, not just be present.
        EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(again)), written);
    }
}

TEST_F(StoredRecord, placeholderFeatureGivesPlaceholderAndFailingFeatureWinsInAnyOrder)
{
    const std::string coded = feature("_codedProperties", {"name"}, 0);
    QRVNError error;
    auto placeholder = read(recordText("TestEndpointInfo", info(1, 0, coded + "," + feature("b-placeholder", {"p"}, 1)), R"({"name":"x","p":1})"), &error);
    ASSERT_TRUE(std::dynamic_pointer_cast<QRVNModelPlaceholder>(placeholder));

    // The names swap places between the rounds, so the failing feature sorts last once and first
    // once. A reader that walks features by name and stops at the first unsupported one would
    // return a placeholder in one of them.
    for (const auto& [placeholderName, failName] : {std::pair{"a-first", "z-last"}, std::pair{"z-last", "a-first"}}) {
        SCOPED_TRACE(placeholderName);
        const std::string features = coded + "," + feature(placeholderName, {"p"}, 1) + "," + feature(failName, {"q"}, 2);
        QRVNError failure;
        EXPECT_EQ(read(recordText("TestEndpointInfo", info(1, 0, features), R"({"name":"x","p":1,"q":2})"), &failure), nullptr);
        // Code 2 is the unsupported-feature refusal, which shows that behaviour 2 outranks
        // behaviour 1.
        EXPECT_EQ(failure.code, 2);
    }
}

TEST_F(StoredRecord, featureTheFileLacksKeepsInitialValues)
{
    // The record has neither features nor properties, yet it is valid: the class's own feature is
    // simply absent, so its members keep their initial values and wasDecoded still runs.
    auto object = std::dynamic_pointer_cast<TestEndpointInfo>(
        UrbaCoder::unarchiveObjectWithData(bytes(recordText("TestEndpointInfo", info(1, 0, ""), "{}"))));
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->name.has_value());
    EXPECT_EQ(object->decodedCalls, 1);
}

TEST_F(StoredRecord, classNameOverrideIsWrittenAndMustNameAClassWhenRead)
{
    auto object = std::make_shared<TestEndpointInfo>();
    // The override changes the type name that gets written. No class is registered under it, so
    // reading the record back is refused with code 1 instead of falling back to TestEndpointInfo.
    object->setClassNameOverride("RenamedEndpoint");
    auto tree = qrvn_cast<QRVNDictionary>(UrbaCoder::archivedPlistWithRootObject(object));
    EXPECT_EQ(qrvn_cast<QRVNString>(tree->objectForKey("objectType"))->value(), "RenamedEndpoint");
    QRVNError error;
    EXPECT_EQ(read(text(UrbaCoder::archivedDataWithRootObject(object)), &error), nullptr);
    EXPECT_EQ(error.code, 1);
}

TEST_F(StoredRecord, copyKeepsValuesAndSharesKeptValues)
{
    auto object = std::make_shared<TestEndpointInfo>();
    object->name = "copied";
    auto copy = std::dynamic_pointer_cast<TestEndpointInfo>(object->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, object);
    EXPECT_EQ(copy->name.value_or(""), "copied");
    // The copy has a modelInfo of its own, while the values kept for unsupported features must
    // compare equal in both.
    EXPECT_NE(copy->modelInfo(), object->modelInfo());
    EXPECT_EQ(copy->modelInfo()->unsupportedFeatureProperties(), object->modelInfo()->unsupportedFeatureProperties());
}

// Replacing the shared allowed set while other threads read records must neither crash nor refuse a valid record.
TEST_F(StoredRecord, changingTheAllowedSetWhileReadingIsSafe)
{
    auto object = std::make_shared<TestEndpointInfo>();
    object->name = "threaded";
    // Archived once before the threads start; the readers share these bytes and nobody changes
    // them.
    const auto data = UrbaCoder::archivedDataWithRootObject(object);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                QRVNError error;
                // Readers count failures in an atomic instead of asserting on their own threads;
                // the total is checked after they finish.
                if (!QRVNModelCoder::unarchiveRootObjectFromData(data, [](const std::vector<std::uint8_t>& d) { return UrbaCoder::unarchiveObjectWithData(d); }, &error))
                    ++failures;
            }
        });
    // The main thread adds classes while the readers run, giving 200 chances for a read to meet a
    // set that is being replaced.
    for (int i = 0; i < 200; ++i)
        QRVNModelAllowedSet::addClassToSharedSetWithName("ExtraClass" + std::to_string(i));
    // Stop is set before joining, or the readers would loop forever. The join has to happen in
    // this scope: the threads use its locals by reference, and destroying a joinable std::thread
    // terminates the program.
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(failures.load(), 0);
    // The last of the names numbered 0 to 199, so the additions made during the reads did reach
    // the shared set.
    EXPECT_TRUE(QRVNModelAllowedSet::sharedSet()->classNames().count("ExtraClass199"));
}
