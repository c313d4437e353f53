// The patch model objects: record keys and order (golden patch archive), reading defaults and the canvas rule,
// copies, caches and lookups, and the empty containers a record without them gets.

#include "ArchiveTestSupport.h"

#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/ParamString.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/PresetPack.h"
#include "engine/model/Rack.h"

#include <gtest/gtest.h>

#include <regex>

using namespace model_test;

namespace {
// Fixed seconds instead of the clock keep the archived dates the same on each run.
HZXDate unixTime(long long seconds) { return HZXDate(std::chrono::seconds(seconds)); }

// Builds the object tree behind the golden file patch.plist. The comparison is byte for byte, so a
// change to a value here needs the same change in that file. The uuids are set by hand because an
// object without one makes its own on first request, which would differ from run to run.
std::shared_ptr<Patch> goldenPatch()
{
    auto author = Author::make();
    author->setUuid("0C0C0C0C-1D1D-2E2E-3F3F-404040404040");
    // The ampersand and angle brackets must be escaped in the XML, so the golden file also covers
    // escaping on the way out and back.
    author->setName("Ada & Co <VJ>");
    author->setWebsiteLink("https://example.org/ada");
    auto param = ParamScalar::make();
    param->setUuid("77777777-0000-4000-8000-000000000002");
    param->setName("frequency");
    param->setValue(0.25);
    auto port = PortIn::make();
    port->setUuid("77777777-0000-4000-8000-000000000003");
    port->setName("colorIn");
    port->setInputID("88888888-0000-4000-8000-000000000001");
    port->setNormalID("88888888-0000-4000-8000-000000000002");
    auto module = Module::make();
    module->setUuid("77777777-0000-4000-8000-000000000001");
    module->setModuleType("Oscillator");
    module->setName("osc1");
    // Params and ports are stored under their uuid, so both uuids are set before the objects are
    // added.
    module->addParam(param);
    module->addPort(port);
    auto patch = Patch::make();
    patch->setUuid("A0A0A0A0-B1B1-C2C2-D3D3-E4E4E4E4E4E4");
    patch->setPatchVersion(5);
    patch->setAuthor(author);
    patch->setName("Night Drive");
    patch->setCanvasWidth(1280);
    patch->setCanvasHeight(720);
    patch->setDateCreated(unixTime(1583053200));
    patch->setDateModified(unixTime(1583145015));
    patch->setDateOpened(unixTime(1609459200));
    patch->addModule(module);
    return patch;
}

// Decodes JSON text, where "$class" picks the class to build. The cast gives null for a root of
// another class as well as for a failed decode, so callers assert on the result before using it.
std::shared_ptr<Patch> readPatch(const std::string& json)
{
    return std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(bytes(json)));
}
} // namespace

// Compares the whole text, so a renamed key, a changed order or a different number format fails
// here even if the archive would still read back.
TEST(PatchModel, patchArchiveHasTheKeysOfEveryClassInOrder)
{
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(goldenPatch())), golden("patch.plist"));
}

TEST(PatchModel, patchArchiveReadsBackWithEveryField)
{
    auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(bytes(golden("patch.plist"))));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->uuid(), "A0A0A0A0-B1B1-C2C2-D3D3-E4E4E4E4E4E4");
    EXPECT_EQ(patch->patchVersion(), 5);
    // goldenPatch does not set this version; the 2 comes from the writer.
    EXPECT_EQ(patch->hzxModelVersion(), 2);
    ASSERT_TRUE(patch->author());
    EXPECT_EQ(patch->author()->name().value_or(""), "Ada & Co <VJ>");
    EXPECT_EQ(patch->canvasWidth(), 1280);
    EXPECT_EQ(patch->canvasHeight(), 720);
    EXPECT_EQ(patch->dateModified(), unixTime(1583145015));
    ASSERT_EQ(patch->modules().size(), 1u);
    auto module = patch->modules()[0];
    EXPECT_EQ(module->moduleType().value_or(""), "Oscillator");
    // Params come back as the base type, so the cast also proves that the archive kept the class
    // of the object.
    auto param = std::dynamic_pointer_cast<ParamScalar>(module->params().at("77777777-0000-4000-8000-000000000002"));
    ASSERT_TRUE(param);
    EXPECT_EQ(param->value(), 0.25);
    auto port = std::dynamic_pointer_cast<PortIn>(module->ports().at("77777777-0000-4000-8000-000000000003"));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->normalID().value_or(""), "88888888-0000-4000-8000-000000000002");
    // The golden patch has no pack, and the absent key must read as no value and not as an empty
    // string.
    EXPECT_FALSE(patch->presetPackID());
    // Writing the patch again covers the fields that have no expectation of their own above, such
    // as the website link and the other two dates.
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(patch)), golden("patch.plist")) << "a read patch writes the same bytes";
}

// One bad side replaces both: 0 by 300 reads as 640 by 480, not 640 by 300, and 800 by -2 loses
// its valid width too. Missing keys follow the same rule.
TEST(PatchModel, canvasBelowOneOnEitherSideReadsAs640By480)
{
    struct Case { const char* keys; int width; int height; };
    const Case cases[] = {
        {R"("canvasWidth":0,"canvasHeight":300)", 640, 480},
        {R"("canvasWidth":800,"canvasHeight":600)", 800, 600},
        {"", 640, 480},
        {R"("canvasWidth":800,"canvasHeight":-2)", 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The comma is added only when there are keys to follow, so the empty case stays valid
        // JSON: {"$class":"Patch"}.
        auto patch = readPatch(std::string(R"({"$class":"Patch")") + (*c.keys ? "," : "") + c.keys + "}");
        ASSERT_TRUE(patch);
        EXPECT_EQ(patch->canvasWidth(), c.width);
        EXPECT_EQ(patch->canvasHeight(), c.height);
    }
}

// Reading and writing differ on purpose of the format: a missing version reads as 0, which tells
// an old record apart, while the writer puts 2 whatever the object holds.
TEST(PatchModel, missingVersionsReadAsZeroAndVersionTwoIsAlwaysWritten)
{
    auto patch = readPatch(R"({"$class":"Patch"})");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->hzxModelVersion(), 0);
    EXPECT_EQ(patch->patchVersion(), 0);
    // A value other than 0 and 2 shows that the written number does not come from the object.
    patch->setHzxModelVersion(7);
    const std::string xml = text(UrbaCoder::archivedDataWithRootObject(patch));
    // The line break and single tab belong to the match: the key must sit directly in the root
    // object's dictionary with its integer right below it.
    EXPECT_NE(xml.find("<key>hzxModelVersion</key>\n\t<integer>2</integer>"), std::string::npos);
}

// A getter that handed out a temporary empty container would pass a read but lose the edit, so
// each part adds something and then reads the size back.
TEST(PatchModel, recordWithoutContainersGetsEmptyOnesThatKeepEdits)
{
    auto patch = readPatch(R"({"$class":"Patch","modules":[{"$class":"Module","name":"m"},{"$class":"Module"}]})");
    ASSERT_TRUE(patch);
    auto module = patch->modules().at(0);
    module->addPort(PortOut::make());
    module->addParam(ParamChoice::make());
    EXPECT_EQ(module->ports().size(), 1u);
    EXPECT_EQ(module->params().size(), 1u);
    auto out = std::dynamic_pointer_cast<PortOut>(UrbaCoder::unarchiveObjectWithData(bytes(R"({"$class":"PortOut"})")));
    ASSERT_TRUE(out);
    out->addOutputID("IN-1");
    EXPECT_EQ(out->outputIDs().size(), 1u);
    auto list = std::dynamic_pointer_cast<PatchList>(UrbaCoder::unarchiveObjectWithData(bytes(R"({"$class":"PatchList"})")));
    ASSERT_TRUE(list);
    // Edits through the returned reference, which must be the list's own container for the next
    // line to see the entry.
    list->mutablePatchIDs().push_back("P");
    EXPECT_EQ(list->patchIDs().size(), 1u);
    auto empty = readPatch(R"({"$class":"Patch"})");
    empty->addModule(Module::make());
    EXPECT_EQ(empty->modules().size(), 1u);
}

// A copy keeps the identity of the objects, since records refer to each other by uuid, but shares
// no module, param or author with its source. Editing the copy therefore leaves the source alone.
TEST(PatchModel, copyKeepsUuidsWithNewObjectsAndNoBackReferences)
{
    auto patch = goldenPatch();
    auto module = patch->modules()[0];
    // Gives the source params a back reference, so that the null check on the copied param has
    // something to prove.
    for (auto& [id, param] : module->mutableParams())
        param->setModule(module);
    auto copy = patch->copyAs<Patch>();
    EXPECT_NE(copy, patch);
    EXPECT_EQ(copy->uuid(), patch->uuid());
    ASSERT_EQ(copy->modules().size(), 1u);
    auto copiedModule = copy->modules()[0];
    EXPECT_NE(copiedModule, module);
    EXPECT_EQ(copiedModule->uuid(), module->uuid());
    // The key of the copied map serves twice: it finds the source param under the same id, and it
    // must equal the uuid of the copied param.
    const auto& [id, copiedParam] = *copiedModule->params().begin();
    EXPECT_NE(copiedParam, module->params().at(id));
    EXPECT_EQ(copiedParam->uuid(), id);
    EXPECT_EQ(copiedParam->module(), nullptr);
    EXPECT_NE(copy->author(), patch->author());
    // A copy starts with caches that exist but are empty, unlike a decoded patch, whose name cache
    // is null. Entries carried over would point at the source's modules and ports.
    ASSERT_TRUE(copy->portsByIDCache());
    EXPECT_TRUE(copy->portsByIDCache()->empty());
    EXPECT_TRUE(copy->modulesByNameCache()->empty());
    EXPECT_EQ(copy->moduleByName("osc1"), copiedModule) << "a miss in the empty cache falls back to scanning";
}

// Two modules share the name "mix", and the first in patch order wins. The second lookup repeats
// the first, so the answer must not depend on whether an earlier call has left something behind.
TEST(PatchModel, decodedPatchFindsModulesByScanningWithoutCaches)
{
    auto patch = readPatch(R"({"$class":"Patch","modules":[{"$class":"Module","name":"mix"},{"$class":"Module","name":"mix"}]})");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->modulesByNameCache(), nullptr);
    EXPECT_EQ(patch->moduleByName("mix"), patch->modules()[0]);
    EXPECT_EQ(patch->moduleByName("mix"), patch->modules()[0]);
    EXPECT_EQ(patch->moduleByName("none"), nullptr);
}

// The first module has no ports, so the scan has to go on past it to find the port in the second.
TEST(PatchModel, portLookupScansModulesInOrderThenAnswersFromTheCache)
{
    auto patch = Patch::make();
    auto first = Module::make();
    auto second = Module::make();
    auto port = PortIn::make();
    second->addPort(port);
    patch->addModule(first);
    patch->addModule(second);
    EXPECT_EQ(patch->portByID(port->uuid()), port);
    // The lookup above puts its result in the cache; the next one must give the same port with the
    // entry in place.
    ASSERT_TRUE(patch->portsByIDCache()->count(port->uuid()));
    EXPECT_EQ(patch->portByID(port->uuid()), port);
    // Removing a module must also drop its ports from the cache, or the lookup would go on
    // returning a port that is no longer part of the patch.
    patch->removeModule(second);
    EXPECT_FALSE(patch->portsByIDCache()->count(port->uuid()));
    EXPECT_EQ(patch->portByID(port->uuid()), nullptr);
    // An unset id, as a port without a connection has, is answered with null.
    EXPECT_EQ(patch->portByID(std::nullopt), nullptr);
}

// Renaming goes through the patch because the name is also a cache key; the module and the cache
// have to change together.
TEST(PatchModel, renameModuleMovesItInTheNameCache)
{
    auto patch = Patch::make();
    auto module = Module::make();
    module->setName("old");
    patch->addModule(module);
    patch->renameModule(module, "new");
    EXPECT_EQ(module->name().value_or(""), "new");
    EXPECT_EQ(patch->moduleByName("new"), module);
    // A name missing from the cache is still found by scanning, so the lookup above says little
    // about the cache. This line looks at the cache itself: a stale "old" entry would keep
    // answering for a name no module has.
    EXPECT_FALSE(patch->modulesByNameCache()->count("old"));
}

TEST(PatchModel, smallAccessorsFollowTheirRules)
{
    auto snapshots = ParamScalarSnapshots::make();
    snapshots->setValue0(1);
    snapshots->setValue1(2);
    snapshots->setValue2(3);
    snapshots->setValue3(4);
    // Slots run from 0 to 3, and a slot outside them reads the last value: both 7 and -1 give
    // value3, which is 4, while slot 2 gives value2, which is 3.
    EXPECT_EQ(snapshots->valueForSlot(7), 4);
    EXPECT_EQ(snapshots->valueForSlot(-1), 4);
    EXPECT_EQ(snapshots->valueForSlot(2), 3);

    auto author = Author::make();
    // An author is valid once the name has at least one character; an unset name and an empty one
    // are treated alike.
    EXPECT_FALSE(author->isValid());
    author->setName("");
    EXPECT_FALSE(author->isValid());
    author->setName("A");
    EXPECT_TRUE(author->isValid());

    EXPECT_EQ(Patch::make()->friendlyName(), "Unnamed Patch");
    EXPECT_EQ(PatchList::make()->friendlyName(), "Unnamed Patch");
    // The controller class is the module type between "HZX" and "Controller".
    EXPECT_EQ(Module::getControllerClassName("DualLFO"), "HZXDualLFOController");

    auto patch = Patch::make();
    EXPECT_FALSE(patch->isPreset());
    patch->setPresetPackID("pack");
    EXPECT_TRUE(patch->isPreset());
    // On a patch without dates this fills in all three. Created and modified must be equal, which
    // two separate readings of the clock would not ensure.
    patch->setModifiedDateToNow();
    EXPECT_TRUE(patch->dateCreated() && patch->dateModified() && patch->dateOpened());
    EXPECT_EQ(*patch->dateCreated(), *patch->dateModified());
}

// The order of calls matters here: uuid() makes the id, so the archive and the copy are both taken
// before anyone asks for it.
TEST(PatchModel, uuidIsMadeOnFirstRequestAndAbsentFromRecordsUntilThen)
{
    auto author = Author::make();
    // Archiving must not count as a request, or merely saving an object would give it an id.
    const std::string xml = text(UrbaCoder::archivedDataWithRootObject(author));
    EXPECT_EQ(xml.find("<key>uuid</key>"), std::string::npos);
    // With no uuid to carry over, the copy and its source each make one later and end up
    // different. After a call to uuid() the copy would have the same one.
    auto copy = author->copyAs<Author>();
    EXPECT_NE(copy->uuid(), author->uuid()) << "copies of an object without uuid make their own";
    // Upper-case hex in groups of 8, 4, 4, 4 and 12, the form of the ids in the golden archive.
    EXPECT_TRUE(std::regex_match(author->uuid(), std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(author->uuid(), author->uuid());
}

// Covers the classes and fields the golden patch leaves out. The numbers, such as 0.5 and -1.25,
// are exact in binary, so plain equality is enough.
TEST(PatchModel, everyClassRoundTripsItsOwnFields)
{
    auto pack = PresetPack::make();
    pack->setName("Factory");
    pack->setPatchIDs({"p1", "p2"});
    pack->setPackID("com.example.pack");
    pack->setVersion(3);
    auto author = Author::make();
    author->setName("Pack Author");
    pack->setAuthor(author);
    auto packBack = std::dynamic_pointer_cast<PresetPack>(UrbaCoder::unarchiveObjectWithData(UrbaCoder::archivedDataWithRootObject(pack)));
    ASSERT_TRUE(packBack);
    EXPECT_EQ(packBack->packID().value_or(""), "com.example.pack");
    EXPECT_EQ(packBack->version(), 3);
    EXPECT_EQ(packBack->author()->name().value_or(""), "Pack Author");
    // Compares the lists whole, so the order of the patch ids has to survive as well.
    EXPECT_EQ(packBack->patchIDs(), pack->patchIDs());

    auto rack = Rack::make();
    // Nests a full patch inside the rack, so the archive has to restore an object tree below a
    // field and not just plain values.
    rack->setWorkingPatch(goldenPatch());
    rack->setOriginalPatchID("ORIGINAL");
    auto rackBack = std::dynamic_pointer_cast<Rack>(UrbaCoder::unarchiveObjectWithData(UrbaCoder::archivedDataWithRootObject(rack)));
    ASSERT_TRUE(rackBack);
    EXPECT_EQ(rackBack->originalPatchID().value_or(""), "ORIGINAL");
    ASSERT_TRUE(rackBack->workingPatch());
    EXPECT_EQ(rackBack->workingPatch()->name().value_or(""), "Night Drive");

    auto module = Module::make();
    auto snapshots = ParamScalarSnapshots::make();
    snapshots->setValue(0.5);
    snapshots->setValue3(-1.25);
    auto choice = ParamChoice::make();
    choice->setValue(4);
    auto str = ParamString::make();
    str->setValue("hello");
    auto out = PortOut::make();
    // Added as B, then A; the ids are held in a set, so the order of adding is not kept and the
    // comparison below does not depend on it.
    out->addOutputID("B");
    out->addOutputID("A");
    // Three param classes share one map, so the reader has to rebuild each from its recorded
    // class; the casts further down fail if it falls back to the base type.
    module->addParam(snapshots);
    module->addParam(choice);
    module->addParam(str);
    module->addPort(out);
    const std::string xml = text(UrbaCoder::archivedDataWithRootObject(module));
    // Pins the key order: the value that a plain scalar also has comes before the four slots.
    // Three tabs are the depth of a param, inside the params dictionary, inside the module.
    EXPECT_NE(xml.find("<key>value</key>\n\t\t\t<real>0.5</real>\n\t\t\t<key>value0</key>"), std::string::npos);
    auto moduleBack = std::dynamic_pointer_cast<Module>(UrbaCoder::unarchiveObjectWithData(bytes(xml)));
    ASSERT_TRUE(moduleBack);
    EXPECT_EQ(std::dynamic_pointer_cast<ParamScalarSnapshots>(moduleBack->params().at(snapshots->uuid()))->value3(), -1.25);
    EXPECT_EQ(std::dynamic_pointer_cast<ParamChoice>(moduleBack->params().at(choice->uuid()))->value(), 4);
    EXPECT_EQ(std::dynamic_pointer_cast<ParamString>(moduleBack->params().at(str->uuid()))->value().value_or(""), "hello");
    EXPECT_EQ(std::dynamic_pointer_cast<PortOut>(moduleBack->ports().at(out->uuid()))->outputIDs(), (std::set<std::string>{"A", "B"}));
}
