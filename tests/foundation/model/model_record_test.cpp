// The model library on its own: error promotion with its codes and descriptions, the allowed-class sets, the
// feature and info operations, and the fixed class registry.

#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelAllowedSet.h"
#include "foundation/model/QRVNModelCoder.h"
#include "foundation/model/QRVNModelConstants.h"
#include "foundation/model/QRVNModelFeature.h"
#include "foundation/model/QRVNModelInfo.h"
#include "foundation/model/QRVNModelObject.h"
#include "foundation/model/QRVNModelPlaceholder.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <gtest/gtest.h>

#include <thread>

// Each row builds an exception with the given name and reason and passes it straight to
// promoteException, so no decoding is involved. The last row uses a name outside the three model
// exceptions: its reason, "anything at all", is not carried over, and the error gets code 0 with
// the fixed text "General Error".
TEST(ModelErrors, exceptionsArePromotedToTheFourCodes)
{
    struct Case { const char* name; const char* reason; long long code; const char* description; };
    const Case cases[] = {
        {"QRVNModelUnknownClassException", "Unknown Class Decoded", 1, "Unknown Class Decoded"},
        {"QRVNModelUnsupportedFeatureException", "Unsupported Feature Loaded", 2, "Unsupported Feature Loaded"},
        {"QRVNModelUnsupportedVersionNumberException", "Unsupported Version Number Decoded", 3, "Unsupported Version Number Decoded"},
        {"NSInvalidArgumentException", "anything at all", 0, "General Error"},
    };
    for (const auto& c : cases) {
        // The same expectations run for every row, so the trace adds the exception name to a
        // failure message.
        SCOPED_TRACE(c.name);
        // A fresh error per row, so a code left by the row before cannot satisfy the checks.
        QRVNError error;
        QRVNModelCoder::promoteException(QRVNException(c.name, c.reason, {{"extra", QRVNString::make("dropped")}}), &error);
        EXPECT_EQ(error.domain, kQRVNModelErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription, c.description);
    }
    QRVNModelCoder::promoteException(QRVNException("x", "y"), nullptr);   // no error out: nothing happens
}

// The decoder is a callable argument, so these lambdas take the place of real decoding and ignore
// the empty byte vector. Neither exception leaves the call: both come back as nullptr plus a
// filled error, a model exception with its own code and a std::runtime_error as the general one.
TEST(ModelErrors, decoderExceptionsBecomeErrorsAndNothingElseDoes)
{
    QRVNError error;
    // The return type has to be written out: the body only throws, so the lambda would otherwise
    // be deduced to return void.
    const auto raising = [](const std::vector<std::uint8_t>&) -> QRVNObjectRef { throw QRVNException(kQRVNModelUnsupportedFeatureException, "Unsupported Feature Loaded"); };
    EXPECT_EQ(QRVNModelCoder::unarchiveRootObjectFromData({}, raising, &error), nullptr);
    EXPECT_EQ(error.code, 2);
    const auto failing = [](const std::vector<std::uint8_t>&) -> QRVNObjectRef { throw std::runtime_error("boom"); };
    // The error still holds code 2 from the call above, so the 0 checked next proves that this
    // call overwrote it.
    EXPECT_EQ(QRVNModelCoder::unarchiveRootObjectFromData({}, failing, &error), nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription, "General Error");
    QRVNModelCoder::generalError(&error, "custom");
    EXPECT_EQ(error.localizedDescription, "custom");
}

TEST(ModelAllowedSet, sharedSetHoldsTheFourGroupsAndResolvesOnlyKnownClasses)
{
    const auto shared = QRVNModelAllowedSet::sharedSet();
    for (const char* name : {"QRVNModelObject", "QRVNModelInfo", "QRVNModelObjectStored", "NSDictionary", "QRVNModelFeature", "NSString",
                             "NSSet", "NSColor", "NSImage", "NSArray", "NSURL", "NSValue", "NSNull", "NSTimeZone"})
        EXPECT_TRUE(shared->classNames().count(name)) << name;
    // A name found in several groups counts once, so 28 listed names give 25. The exact count
    // holds only while nothing has been added to the shared set, which lives as long as the
    // process: the test that adds 300 names must run after this one.
    EXPECT_EQ(shared->classNames().size(), 4u + 3u + 6u + 15u - 3u) << "the four groups overlap in NSDictionary, NSString and NSSet";
    // classNames() keeps every name as given, while classes() holds only the names that resolve to
    // a registered class.
    EXPECT_TRUE(shared->classes().count("NSString"));
    EXPECT_FALSE(shared->classes().count("NSColor")) << "a name that names no class is skipped";
    EXPECT_TRUE(shared->allowsClassNamed("NSMutableString")) << "a class derived from a member passes";
    EXPECT_TRUE(shared->allowsClassNamed("QRVNModelObject"));
    EXPECT_FALSE(shared->allowsClassNamed("NoSuchClass"));
}

TEST(ModelAllowedSet, setsAreImmutableAndCombineIntoNewOnes)
{
    const auto a = QRVNModelAllowedSet::setWithClassesNamed({"NSString"});
    // Adding returns a new set and leaves the receiver as it was, so a still has one name after b
    // is made with two.
    const auto b = a->setByAddingClassNamed("NSNumber");
    EXPECT_EQ(a->classNames().size(), 1u);
    EXPECT_EQ(b->classNames().size(), 2u);
    // An absent name is accepted and adds nothing.
    EXPECT_EQ(a->setByAddingClassNamed(std::nullopt)->classNames(), a->classNames());
    // The union of {NSString} and {NSString, NSNumber} has two names, not three.
    EXPECT_EQ(a->setByAddingSet(*b)->classNames().size(), 2u);
    EXPECT_TRUE(QRVNModelAllowedSet::set()->classNames().empty());
}

TEST(ModelInfo, featuresAreAddedReplacedAndCopied)
{
    auto info = QRVNModelInfo::modelInfo();
    EXPECT_EQ(info->versionNumber(), 1);
    EXPECT_EQ(info->unknownClassBehavior(), 0);
    // The coded properties are not held apart: they become a feature stored under
    // kCodedPropertiesFeature, which is why the lookups below find them there.
    info->setCodedProperties({"name", "endpointId"});
    // Stops the test here on failure, because at() on the next line throws for a missing key.
    ASSERT_TRUE(info->supportsFeatureWithName(kCodedPropertiesFeature));
    EXPECT_TRUE(info->features().at(kCodedPropertiesFeature)->containsPropertyWithName("endpointId"));
    // The new property list replaces the old one instead of merging with it: "name" and
    // "endpointId" are gone and only one entry is left.
    info->addFeatureWithName(kCodedPropertiesFeature, {"only"});
    EXPECT_EQ(info->features().at(kCodedPropertiesFeature)->propertyNames().size(), 1u) << "a feature of the same name is replaced";
    info->addUnsupportedFeature(QRVNModelFeature::featureWithName("kept"));
    (*info->unsupportedFeatureProperties())["x"] = QRVNNumber::integer(1);

    auto copy = info->copy();
    // The copy is shallow: it has its own map, but the map refers to the same features, so
    // changing a feature's properties through one record shows in the other.
    EXPECT_EQ(copy->features().at(kCodedPropertiesFeature), info->features().at(kCodedPropertiesFeature)) << "the same feature objects";
    EXPECT_EQ(copy->unsupportedFeatures().size(), 1u);
    EXPECT_EQ(copy->unsupportedFeatureProperties(), info->unsupportedFeatureProperties()) << "kept values are shared";
    // Removing after the copy was made shows that the two feature maps are separate, although the
    // features in them are shared.
    info->removeFeatureWithName(kCodedPropertiesFeature);
    EXPECT_FALSE(info->supportsFeatureWithName(kCodedPropertiesFeature));
    EXPECT_TRUE(copy->supportsFeatureWithName(kCodedPropertiesFeature));

    auto feature = QRVNModelFeature::featureWithName("f");
    feature->addPropertyWithName("p");
    feature->removePropertyWithName("p");
    EXPECT_FALSE(feature->containsPropertyWithName("p"));
    EXPECT_EQ(QRVNModelFeature::allowedClasses(), (std::set<std::string>{"QRVNModelFeature", "NSString", "NSSet"}));
}

TEST(ModelObject, baseObjectHasNoPropertiesAndPlaceholderCopiesItsRecord)
{
    QRVNModelObject object;
    EXPECT_FALSE(object.isPlaceholder());
    // The name written for coding differs from the object's own class name: a live object is
    // archived as its stored counterpart.
    EXPECT_EQ(object.classNameForCoder(), "QRVNModelObjectStored");
    try {
        // The call has to throw. If it returns, FAIL() on the next line ends the test.
        object.valueForKey("colour");
        FAIL();
    } catch (const QRVNException& e) {
        QRVNError error;
        // The exception is promoted as the decoder would do it, which shows that its name is none
        // of the three with a code of their own.
        QRVNModelCoder::promoteException(e, &error);
        EXPECT_EQ(error.code, 0) << "a stored name the class lacks is the general error";
    }
    auto placeholder = std::make_shared<QRVNModelPlaceholder>();
    placeholder->setOriginalStoredObject(std::make_shared<QRVNModelObjectStored>());
    // copy() returns a base reference, so the cast also checks that the copy is still a
    // placeholder. The assertion guards the dereferences below.
    auto copy = std::dynamic_pointer_cast<QRVNModelPlaceholder>(placeholder->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isPlaceholder());
    // The stored record is shared between placeholder and copy, not duplicated.
    EXPECT_EQ(copy->originalStoredObject(), placeholder->originalStoredObject());
    // An unknown feature property gives null here, unlike valueForKey above, which throws.
    EXPECT_EQ(copy->featurePropertyNamed("missing"), nullptr);
}

TEST(ClassRegistry, onlyRegisteredNamesBuildObjects)
{
    EXPECT_TRUE(QRVNClassRegistry::contains("NSMutableSet"));
    // The derived class comes first and the base second; the swapped call on the next line must be
    // false.
    EXPECT_TRUE(QRVNClassRegistry::isKindOf("NSMutableSet", "NSSet"));
    EXPECT_FALSE(QRVNClassRegistry::isKindOf("NSSet", "NSMutableSet"));
    // Lookup gives an empty result for a name outside the registry, so a name read from data
    // cannot reach other classes or functions.
    EXPECT_FALSE(QRVNClassRegistry::lookup("NSTask"));
    EXPECT_FALSE(QRVNClassRegistry::lookup("system"));
    EXPECT_FALSE(QRVNClassRegistry::lookup("NSArray")->decode) << "arrays are never built from a \"$class\" name";
}

// Two threads adding names to the shared set at the same time must both keep theirs (no lost update).
TEST(ModelAllowedSet, namesAddedFromTwoThreadsAtOnceAreAllKept)
{
    // The prefix keeps the names of the two threads apart, so 300 different names are expected and
    // a missing one can only be a lost addition.
    auto add = [](const char* prefix) {
        for (int i = 0; i < 150; ++i)
            QRVNModelAllowedSet::addClassToSharedSetWithName(prefix + std::to_string(i));
    };
    std::thread first(add, "ConcurrentA");
    std::thread second(add, "ConcurrentB");
    // Both threads must be done before the set is fetched and counted.
    first.join();
    second.join();
    const auto shared = QRVNModelAllowedSet::sharedSet();
    int kept = 0;
    for (int i = 0; i < 150; ++i)
        kept += static_cast<int>(shared->classNames().count("ConcurrentA" + std::to_string(i)) + shared->classNames().count("ConcurrentB" + std::to_string(i)));
    EXPECT_EQ(kept, 300);
}

// A dictionary is searched in order while small and through an index once past kIndexedCount entries: every way
// across that size must find, replace and remove the same entries and keep their order.
TEST(Dictionary, keysStayFoundInOrderAcrossTheIndexedSize)
{
    const std::size_t edge = QRVNDictionary::kIndexedCount;
    // With kIndexedCount as the edge, these sizes cover a single entry, the largest dictionary
    // without an index, the first two with one, and one well past it.
    for (const std::size_t size : {std::size_t(1), edge, edge + 1, edge + 2, 3 * edge}) {
        SCOPED_TRACE(size);
        auto d = QRVNDictionary::make();
        // The shortest key has 24 characters, more than common std::string implementations store
        // inline, so the text of a key is on the heap.
        const auto key = [](std::size_t i) { return "key-" + std::to_string(i) + "-with-a-long-tail-" + std::to_string(i); };
        for (std::size_t i = 0; i < size; ++i)
            d->setObject(key(i), QRVNNumber::integer(static_cast<std::int64_t>(i)));
        d->setObject(key(0), QRVNNumber::integer(-1));   // replaced in place
        ASSERT_EQ(d->count(), size);
        EXPECT_EQ(d->entries().front().first, key(0));
        EXPECT_EQ(qrvn_cast<QRVNNumber>(d->objectForKey(key(0)))->int64Value(), -1);
        EXPECT_FALSE(d->contains("absent"));
        // Remove from the front, one at a time (through the entry's own key), down past the edge and to nothing.
        for (std::size_t removed = 0; removed < size; ++removed) {
            // A real copy, because the entry that owns this text is erased by the next call and
            // the key is still needed for the check after it.
            const std::string first = d->entries().front().first;
            // The argument refers into the entry being removed, so removeObject must not read the
            // key once that entry is gone or has been moved over.
            d->removeObject(d->entries().front().first);
            EXPECT_FALSE(d->contains(first));
            ASSERT_EQ(d->count(), size - removed - 1);
            // After removed + 1 removals the entry key(i) has moved to index i - removed - 1. With
            // size 5 and removed 1, keys 2, 3 and 4 are left and key(3) is at index 1. The loop
            // never reaches key(0), whose value was changed to -1.
            for (std::size_t i = removed + 1; i < size; ++i) {
                ASSERT_TRUE(d->contains(key(i))) << i;
                EXPECT_EQ(d->entries()[i - removed - 1].first, key(i));
                EXPECT_EQ(qrvn_cast<QRVNNumber>(d->objectForKey(key(i)))->int64Value(), static_cast<std::int64_t>(i));
            }
        }
        // Grown again past the edge after emptying.
        for (std::size_t i = 0; i < size; ++i)
            d->setObject(key(i), QRVNNumber::integer(static_cast<std::int64_t>(i)));
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(qrvn_cast<QRVNNumber>(d->objectForKey(key(i)))->int64Value(), static_cast<std::int64_t>(i));
        // Takes one entry out of the middle; for size 1 this is key(0) and the dictionary ends up
        // empty.
        d->removeObject(key(size / 2));
        EXPECT_FALSE(d->contains(key(size / 2)));
        EXPECT_EQ(d->count(), size - 1);
    }
}
