// The control-node tree: addresses, display names, gathering of action nodes, the registration walk,
// and the per-frame drain through the real remote-control engine (MIDI from the fake client).
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeToRegistrarAdapter.h"
#include "engine/model/runtime/rc/HZXRCTargetRegistrarWrapper.h"
#include "engine/model/runtime/rc/QRVNControlAddress.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"
#include "tests/engine/remote/Recorder.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Node = HZXRCLegacyNodeAdapter;
using NodeRef = HZXRCLegacyNodeAdapter::Ref;

// The block keeps the raw pointer, not the vector, so the vector must outlive the last delivery to
// this action. With the default null the action still accepts numbers and drops them, which is
// enough for tests that only look at names, order or capabilities.
std::shared_ptr<HZXRCActionNumber> numberAction(std::vector<double>* seen = nullptr) {
    return HZXRCActionNumber::actionWithBlock([seen](double value) {
        if (seen) {
            seen->push_back(value);
        }
    });
}

// The same lifetime rule holds as for numberAction. Both edges are recorded, true and false, so a
// test can check how gates alternate and not just how many came. A gate action reports
// capabilities 1 and a number action 0, which is how the tests tell the two apart.
std::shared_ptr<HZXRCActionGate> gateAction(std::vector<bool>* seen = nullptr) {
    return HZXRCActionGate::actionWithBlock([seen](bool on) {
        if (seen) {
            seen->push_back(on);
        }
    });
}

// The name becomes a piece of the address, while the display name is only a label. The child is in
// the tree before its action is set. Priority 0 is the default and leaves siblings in the order in
// which they were added.
NodeRef actionChild(const NodeRef& parent, const char* name, const char* displayName, std::shared_ptr<HZXRCAction> action,
                    std::uint64_t priority = 0) {
    NodeRef child = parent->addChildWithName(QString::fromLatin1(name));
    child->setDisplayName(QString::fromLatin1(displayName));
    child->setAction(std::move(action));
    child->setDisplayPriority(priority);
    return child;
}

// A node without a name is listed as "?", so the list keeps one entry per node and a missing name
// shows up as a mismatch at its own position.
std::vector<QString> namesOf(const std::vector<NodeRef>& nodes) {
    std::vector<QString> names;
    for (const NodeRef& node : nodes) {
        names.push_back(node->name().value_or(QStringLiteral("?")));
    }
    return names;
}

std::vector<QString> pathsOf(const HZXRCCollectionInfo& collection) {
    std::vector<QString> paths;
    for (const HZXRCTargetInfo& target : collection.targets) {
        paths.push_back(target.path);
    }
    return paths;
}

// Addresses

TEST(ControlAddressTest, stringsKeepOnlyTheirNonEmptyPieces) {
    // A row gives the input, its pieces and the path built from them. "//synth//mixer/" is cut at
    // the slashes, its empty pieces are dropped, and "synth" and "mixer" join to "/synth/mixer".
    // The leading slash is put back even where the input had none. A null string and no string at
    // all both end at the root, "/".
    struct Case {
        std::optional<QString> string;
        QStringList components;
        QString path;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/synth/oscillatorA/shape/set"), {"synth", "oscillatorA", "shape", "set"}, "/synth/oscillatorA/shape/set"},
        {QStringLiteral("//synth//mixer/"), {"synth", "mixer"}, "/synth/mixer"},
        {QStringLiteral("synth/lfo"), {"synth", "lfo"}, "/synth/lfo"},
        {QStringLiteral("/"), {}, "/"},
        {QStringLiteral("///"), {}, "/"},
        {QString(), {}, "/"},
        {std::nullopt, {}, "/"},
        {QStringLiteral("/Ö ü/x"), {"Ö ü", "x"}, "/Ö ü/x"},
    };
    for (const Case& c : cases) {
        const auto address = QRVNControlAddress::addressWithString(c.string);
        EXPECT_EQ(address->components(), c.components) << c.string.value_or("(none)").toStdString();
        EXPECT_EQ(address->path(), c.path) << c.string.value_or("(none)").toStdString();
        EXPECT_EQ(address->description(), c.path.toStdString());
        EXPECT_EQ(address->numberOfComponents(), c.components.size());
        // The free function has to build the same path from a bare list as the address object
        // does, including "/" for an empty list, because a path may come from either of them.
        EXPECT_EQ(addressPathFromComponents(c.components), c.path);
    }
}

TEST(ControlAddressTest, firstComponentRestAndEquality) {
    const auto address = QRVNControlAddress::addressWithString(QStringLiteral("/synth/crossfader/fade/set"));
    EXPECT_EQ(address->firstComponent(), QStringLiteral("synth"));
    // Taking off the first piece gives an address in its own right, again with a leading slash, so
    // a lookup can go down the tree one level at a time.
    EXPECT_EQ(address->addressAfterFirstComponent()->path(), QStringLiteral("/crossfader/fade/set"));

    const auto empty = QRVNControlAddress::addressWithComponents({});
    // An empty address answers with no value rather than an empty string. Its rest is the root
    // again, so stripping pieces in a loop ends at "/" instead of failing.
    EXPECT_EQ(empty->firstComponent(), std::nullopt);
    EXPECT_EQ(empty->addressAfterFirstComponent()->path(), QStringLiteral("/"));

    // This text lacks the leading slash and has a doubled and a trailing one, yet it gives the
    // same four pieces. Equality and hash must both go by the pieces: if equal addresses hashed
    // differently, a hashed container would miss them.
    const auto same = QRVNControlAddress::addressWithString(QStringLiteral("synth//crossfader/fade/set/"));
    EXPECT_TRUE(address->isEqualToAddress(*same));
    EXPECT_TRUE(address->isEqual(*same));
    EXPECT_EQ(address->hashValue(), same->hashValue());
    EXPECT_FALSE(address->isEqualToAddress(*empty));
}

TEST(ControlAddressTest, storedComponentsComeBackThroughItsOneCodedProperty) {
    const auto address = QRVNControlAddress::addressWithString(QStringLiteral("/synth/mixer/levelA/set"));
    // The second address starts empty and is filled through the "components" key alone. That its
    // path then matches shows that this one property carries the whole state and that the path is
    // derived from it.
    QRVNControlAddress decoded;
    decoded.setValueForKey("components", address->valueForKey("components"));
    EXPECT_EQ(decoded.path(), address->path());
    // Anything but a list of strings gives no components rather than a wrong path.
    decoded.setValueForKey("components", nullptr);
    EXPECT_EQ(decoded.path(), QStringLiteral("/"));
}

// The tree

struct SynthTree {
    // Members are initialised from top to bottom and each node is made from one declared above it,
    // so this order must stay. The root has no name and therefore adds no piece to a path. The
    // struct holds a reference to each node, which lets a test detach a subtree and go on using
    // it.
    NodeRef root = Node::node();
    NodeRef synth = root->addChildWithName(QStringLiteral("synth"));
    NodeRef module = synth->addChildWithName(QStringLiteral("oscillatorA"));
    NodeRef param = module->addChildWithName(QStringLiteral("shape"));
    NodeRef set = actionChild(param, "set", "Set", numberAction());
    NodeRef reset = actionChild(param, "reset", "Reset", gateAction());
};

TEST(ControlNodeTreeTest, addressesFollowNamesAndParents) {
    SynthTree tree;
    struct Case {
        NodeRef node;
        const char* path;
    };
    for (const Case& c : std::vector<Case>{{tree.root, "/"},
                                           {tree.synth, "/synth"},
                                           {tree.module, "/synth/oscillatorA"},
                                           {tree.param, "/synth/oscillatorA/shape"},
                                           {tree.set, "/synth/oscillatorA/shape/set"},
                                           {tree.reset, "/synth/oscillatorA/shape/reset"}}) {
        EXPECT_EQ(c.node->addressPath(), QString::fromLatin1(c.path));
        // The free function must agree with the node's own method. It also takes a null node,
        // answered below with an empty list.
        EXPECT_EQ(QRVNRCNodePathComponents(c.node.get()), c.node->addressComponents());
    }
    EXPECT_TRUE(QRVNRCNodePathComponents(nullptr).isEmpty());

    // Renaming a module moves every path below it at once.
    tree.module->setName(QStringLiteral("oscillatorB"));
    EXPECT_EQ(tree.param->addressPath(), QStringLiteral("/synth/oscillatorB/shape"));
    EXPECT_EQ(tree.set->addressPath(), QStringLiteral("/synth/oscillatorB/shape/set"));
    EXPECT_EQ(tree.reset->addressPath(), QStringLiteral("/synth/oscillatorB/shape/reset"));

    // A removed subtree has no ancestors left in its paths; a node moved elsewhere takes the new ones.
    tree.param->removeFromParent();
    EXPECT_EQ(tree.param->parent(), nullptr);
    // The detached node keeps its own name and becomes the top of its path:
    // "/synth/oscillatorB/shape/set" shrinks to "/shape/set".
    EXPECT_EQ(tree.set->addressPath(), QStringLiteral("/shape/set"));
    NodeRef mixer = tree.synth->addChildWithName(QStringLiteral("mixer"));
    mixer->addChild(tree.param);
    EXPECT_EQ(tree.reset->addressPath(), QStringLiteral("/synth/mixer/shape/reset"));
    // Both ends of the move are checked. The old parent must not find the child any more, and the
    // new one must find the very same node, not a copy.
    EXPECT_EQ(tree.module->childWithName(QStringLiteral("shape")), nullptr);
    EXPECT_EQ(mixer->childWithName(QStringLiteral("shape")), tree.param);
}

TEST(ControlNodeTreeTest, theNodeTargetComesWithTheFirstActionAndStays) {
    NodeRef node = Node::node();
    // Setting no action on a node that has not had one yet makes no target.
    node->setAction(nullptr);
    EXPECT_EQ(node->nodeTarget(), nullptr);

    std::vector<double> first;
    std::vector<bool> second;
    node->setAction(numberAction(&first));
    // The pointer is kept to compare identity. Swapping the number action for a gate action must
    // leave this object in place, and the object must then report the new action instead of the
    // one it was made with.
    const HZXRCNodeTargetWrapper* target = node->nodeTarget();
    ASSERT_NE(target, nullptr);
    node->setAction(gateAction(&second));
    EXPECT_EQ(node->nodeTarget(), target);
    EXPECT_EQ(node->action()->capabilities(), 1);
    EXPECT_EQ(target->action(), node->action());
    // None keeps the old action.
    node->setAction(nullptr);
    EXPECT_EQ(node->action()->capabilities(), 1);
}

TEST(ControlNodeTreeTest, descriptionShowsTheBestNameItHas) {
    NodeRef node = Node::node();
    // The display name wins over the name, and "Unnamed" is left for a node with neither. Each
    // step below adds a better name without removing the earlier one. The prefix is fixed text
    // that differs from the C++ class name, which matters when searching logs.
    EXPECT_EQ(node->description(), QStringLiteral("<QRVNRCNodeAdapter: Unnamed>"));
    node->setName(QStringLiteral("shape"));
    EXPECT_EQ(node->description(), QStringLiteral("<QRVNRCNodeAdapter: shape>"));
    node->setDisplayName(QStringLiteral("Shape"));
    EXPECT_EQ(node->description(), QStringLiteral("<QRVNRCNodeAdapter: Shape>"));
}

// Gathering

TEST(ControlNodeTreeTest, gatheringSortsByPriorityAndKeepsTreeOrderWithinOne) {
    // Trees are built by a function so that each row makes its own inside the loop. The expected
    // lists name nodes in gathered order, from the highest priority to the lowest.
    struct Case {
        const char* what;
        std::function<NodeRef()> build;
        std::vector<QString> expected;
    };
    const std::vector<Case> cases = {
        {"a plain knob", [] {
             // Both actions have priority 0, so only the order of adding decides. A sort that is
             // not stable could swap them.
             NodeRef knob = Node::node();
             actionChild(knob, "set", "Set", numberAction());
             actionChild(knob, "reset", "Reset", gateAction());
             return knob;
         },
         {"set", "reset"}},
        {"the oscillator frequency", [] {
             NodeRef frequency = Node::node();
             // Reset is added first but has the lowest priority. Sorting 0, 80, 100, 90 downwards
             // gives 100, 90, 80, 0, which is coarse, fine, extraFine, reset.
             actionChild(frequency, "reset", "Reset", gateAction(), 0);
             actionChild(frequency, "extraFine", "Set Extra Fine", numberAction(), 80);
             actionChild(frequency, "coarse", "Set Coarse", numberAction(), 100);
             actionChild(frequency, "fine", "Set Fine", numberAction(), 90);
             return frequency;
         },
         {"coarse", "fine", "extraFine", "reset"}},
        {"a collection with an action of its own goes first among equals", [] {
             NodeRef choice = Node::node();
             choice->setName(QStringLiteral("self"));
             // Despite the method's name, gathering begins with the node it is called on. Its own
             // action therefore comes ahead of the child's when the priorities are equal.
             choice->setAction(gateAction());
             actionChild(choice, "a", "A", gateAction());
             return choice;
         },
         {"self", "a"}},
        {"deeper nodes in pre-order, nodes without actions skipped", [] {
             NodeRef pad = Node::node();
             NodeRef x = pad->addChildWithName(QStringLiteral("x"));
             // The nodes x and y have no action and are left out themselves, but the walk still
             // passes through them. Each branch is finished before the next begins, so setX and
             // setY come before saveSnapshot1 although they lie one level deeper.
             actionChild(x, "setX", "Set X", numberAction());
             NodeRef y = pad->addChildWithName(QStringLiteral("y"));
             actionChild(y, "setY", "Set Y", numberAction());
             actionChild(pad, "saveSnapshot1", "Save Snapshot 1", gateAction());
             return pad;
         },
         {"setX", "setY", "saveSnapshot1"}},
        {"no actions at all", [] {
             NodeRef lone = Node::node();
             lone->addChildWithName(QStringLiteral("empty"));
             return lone;
         },
         {}},
    };
    for (const Case& c : cases) {
        // The built root is a temporary that lives until the end of this expression. The names are
        // copied out within it, so nothing of the tree is used after it is gone.
        EXPECT_EQ(namesOf(c.build()->gatherChildrenWithActionsSorted()), c.expected) << c.what;
    }
}

// Display names and the walk

TEST(RegistrationWalkTest, collectionNamesJoinTheParentsName) {
    // A missing parent and a parent without a display name are separate inputs that must give the
    // same result. "Oscillator A" and "Mod" join to "Oscillator A - Mod", while two equal names
    // are not doubled.
    struct Case {
        bool hasParent;
        std::optional<QString> parentName;
        std::optional<QString> ownName;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {false, std::nullopt, QStringLiteral("Mod"), QStringLiteral("Mod")},
        {true, std::nullopt, QStringLiteral("Mod"), QStringLiteral("Mod")},
        {true, QStringLiteral("Oscillator A"), QStringLiteral("Mod"), QStringLiteral("Oscillator A - Mod")},
        {true, QStringLiteral("Crossfader"), QStringLiteral("Crossfader"), QStringLiteral("Crossfader")},
        {true, QStringLiteral("Crossfader"), std::nullopt, QStringLiteral("Crossfader")},
        {true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        NodeRef parent = Node::node();
        parent->setDisplayName(c.parentName);
        // The address name "n" must not leak into the result: the last row has no display name on
        // either node and expects none, although the node is named.
        NodeRef node = c.hasParent ? parent->addChildWithName(QStringLiteral("n")) : Node::node();
        node->setDisplayName(c.ownName);
        EXPECT_EQ(HZXRCLegacyNodeToRegistrarAdapter::displayNameForNode(*node), c.expected)
            << c.parentName.value_or("-").toStdString() << " / " << c.ownName.value_or("-").toStdString();
    }
}

// Each call is kept as an entry of its own, so a test can tell how often registration ran as well
// as what it carried. The records are copies and stay readable after the walk.
class RecordingRegistrar : public HZXRCAddressSpaceRegistrar {
public:
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override { calls.push_back(collections); }
    std::vector<std::vector<HZXRCCollectionInfo>> calls;
};

TEST(RegistrationWalkTest, controlsWithTargetViewsBecomeCollectionsInWalkOrder) {
    // The knobs are children of the rack, which deletes them. The rack is declared before the
    // tree, so the nodes go first and do not outlive the widgets they point at.
    QWidget rack;
    auto* shapeKnob = new QWidget(&rack);
    auto* fadeKnob = new QWidget(&rack);
    auto* innerKnob = new QWidget(&rack);
    auto* emptyKnob = new QWidget(&rack);
    auto* shapeOverlay = new QWidget(&rack);

    SynthTree tree;
    tree.module->setDisplayName(QStringLiteral("Oscillator A"));
    tree.param->setDisplayName(QStringLiteral("Shape"));
    // The target view is what turns a node into a collection. The module above has a display name
    // but no view, so it only lends "Oscillator A" to the name of this collection.
    tree.param->setTargetView(shapeKnob);
    tree.param->setOverlayView(shapeOverlay);
    // A collection below a collection is never one of its own; its actions count for the outer one.
    NodeRef inner = tree.param->addChildWithName(QStringLiteral("inner"));
    inner->setTargetView(innerKnob);
    // Priority 5 puts nudge ahead of set and reset, which have 0, although it is added last and
    // sits one level deeper.
    actionChild(inner, "nudge", "Nudge", gateAction(), 5);

    NodeRef fader = tree.synth->addChildWithName(QStringLiteral("crossfader"));
    fader->setDisplayName(QStringLiteral("Crossfader"));
    NodeRef fade = fader->addChildWithName(QStringLiteral("fade"));
    // The name equals the parent's, so the collection must come out as "Crossfader" and not as
    // "Crossfader - Crossfader".
    fade->setDisplayName(QStringLiteral("Crossfader"));
    fade->setTargetView(fadeKnob);
    actionChild(fade, "set", "Set", numberAction());

    NodeRef silent = tree.synth->addChildWithName(QStringLiteral("silent"));
    // A view with no action below it still makes a collection, one with an empty list of targets.
    silent->setTargetView(emptyKnob);

    auto registrar = std::make_shared<RecordingRegistrar>();
    HZXRCLegacyNodeToRegistrarAdapter adapter(registrar);
    adapter.buildWithNodeAdapter(tree.root);

    // The walk gathers everything first and then makes a single call, so the registrar gets the
    // complete list at once.
    ASSERT_EQ(registrar->calls.size(), 1u);
    const std::vector<HZXRCCollectionInfo>& collections = registrar->calls[0];
    ASSERT_EQ(collections.size(), 3u);

    const HZXRCCollectionInfo& shape = collections[0];
    EXPECT_EQ(shape.displayName, QStringLiteral("Oscillator A - Shape"));
    EXPECT_EQ(shape.path, QStringLiteral("/synth/oscillatorA/shape"));
    EXPECT_EQ(shape.hostView, shapeKnob);
    EXPECT_EQ(shape.overlayView, shapeOverlay);
    EXPECT_EQ(pathsOf(shape), (std::vector<QString>{"/synth/oscillatorA/shape/inner/nudge", "/synth/oscillatorA/shape/set",
                                                    "/synth/oscillatorA/shape/reset"}));
    ASSERT_EQ(shape.targets.size(), 3u);
    EXPECT_EQ(shape.targets[0].capabilities, 1);
    EXPECT_EQ(shape.targets[1].capabilities, 0);
    EXPECT_EQ(shape.targets[1].displayName, QStringLiteral("Set"));
    for (const HZXRCTargetInfo& target : shape.targets) {
        ASSERT_NE(target.sender, nullptr);
        // A sender without an inner handle could not be registered: its clone would be null, as
        // the test of refused registrations shows.
        EXPECT_TRUE(target.sender->hasInner());
    }

    EXPECT_EQ(collections[1].displayName, QStringLiteral("Crossfader"));
    EXPECT_EQ(pathsOf(collections[1]), (std::vector<QString>{"/synth/crossfader/fade/set"}));
    EXPECT_EQ(collections[2].path, QStringLiteral("/synth/silent"));
    EXPECT_TRUE(collections[2].targets.empty());
    EXPECT_EQ(collections[2].overlayView, nullptr);

    // Each walk makes fresh senders; a registrar that is gone hears nothing and nothing breaks.
    HZXRCLegacyNodeToRegistrarAdapter again(registrar);
    again.buildWithNodeAdapter(tree.root);
    ASSERT_EQ(registrar->calls.size(), 2u);
    // The second call may make the outer vector grow, which moves the inner vectors but leaves
    // their elements where they are. The reference shape therefore stays valid here, while the
    // reference collections must not be used any more.
    EXPECT_NE(registrar->calls[1][0].targets[0].sender, shape.targets[0].sender);
    std::weak_ptr<HZXRCAddressSpaceRegistrar> gone;
    {
        auto shortLived = std::make_shared<RecordingRegistrar>();
        gone = shortLived;
    }
    HZXRCLegacyNodeToRegistrarAdapter orphan(gone);
    orphan.buildWithNodeAdapter(tree.root);
    // The adapter holds its registrar weakly. With the registrar gone the collections are still
    // gathered, and only the call is left out.
    EXPECT_EQ(orphan.collections().size(), 3u);
    // A missing root walks nothing.
    HZXRCLegacyNodeToRegistrarAdapter none(registrar);
    none.buildWithNodeAdapter(nullptr);
    // The entry before this one held three collections, so an empty last entry shows that the call
    // was made with an empty list and not skipped.
    EXPECT_TRUE(registrar->calls.back().empty());
}

// Through the engine: the walk's senders registered, MIDI in, the tree drained as the frame does.

class EngineTreeTest : public ::testing::Test, public HZXRCAddressSpaceRegistrar {
protected:
    // The factory has to be in place before the system is created, because that is where the
    // system gets its MIDI client. The fake source 42 is listed beforehand too, and is then
    // allowed through the config sender. The registrar and the config sender are both obtained
    // from the created system.
    void SetUp() override {
        hzx::rc::setDefaultMidiClientFactory(hzx::rc::testing::FakeMidiClient::factory(midi));
        midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
        hzx_rc_system_create(&system, recorder.context(), recorder.midiInfo());
        HZXRCTargetRegistrar* raw = nullptr;
        hzx_rc_system_get_target_registrar(system, &raw);
        registrar = std::make_unique<HZXRCTargetRegistrarWrapper>(HZXRCTargetRegistrarHandle(raw));
        hzx_rc_system_get_config_sender(system, &config);
        hzx_rc_config_sender_allow_endpoint(config, 42);
    }

    // One test frees the system itself and leaves null here, so this call does receive a null
    // pointer. The factory is global to the process, so the ALSA one is put back or later tests
    // would go on using the fake client.
    void TearDown() override {
        hzx_rc_system_free(system);
        hzx_rc_config_sender_free(config);
        registrar.reset();
        hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
    }

    // The remote control's part of the walk: every target's sender under its path.
    void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override {
        for (const HZXRCCollectionInfo& collection : collections) {
            for (const HZXRCTargetInfo& target : collection.targets) {
                // The engine is given a clone, so the walk's record keeps its own sender. The
                // clone's wrapper goes at the end of each round, yet the registration has to last.
                std::unique_ptr<HZXRCMessageSenderWrapper> clone = target.sender->cloned();
                ASSERT_NE(clone, nullptr);
                EXPECT_TRUE(registrar->registerSender(clone.get(), target.path));
            }
        }
        // This copy keeps the records, and with them their senders, after the adapter of the walk
        // is gone.
        walked = collections;
    }

    // The adapter wants a registrar owned by a shared pointer, which a test fixture is not.
    // Forward is owned that way and passes the call on through a raw pointer. It must be held by a
    // named local: the adapter's reference is weak, so a temporary would be gone before the walk
    // starts.
    void walk(const NodeRef& root) {
        struct Forward : HZXRCAddressSpaceRegistrar {
            explicit Forward(HZXRCAddressSpaceRegistrar* to) : to(to) {}
            void registerCollections(const std::vector<HZXRCCollectionInfo>& collections) override { to->registerCollections(collections); }
            HZXRCAddressSpaceRegistrar* to;
        };
        auto forward = std::make_shared<Forward>(this);
        HZXRCLegacyNodeToRegistrarAdapter adapter(forward);
        adapter.buildWithNodeAdapter(root);
    }

    // The buffer is exactly as long as the text and carries no closing zero, so its length alone
    // marks the end. It is handed over by value and not freed here. The tests run an update after
    // adding mappings and before they send MIDI.
    void addMapping(const std::string& json) {
        QuilletBuffer buffer = quillet_buffer_create(json.size());
        std::memcpy(buffer.ptr, json.data(), json.size());
        hzx_rc_config_sender_add_mapping(config, buffer);
    }

    // The state is shared with the fake client through the factory, which is how bytes sent by a
    // test reach a client that the system created.
    std::shared_ptr<hzx::rc::testing::FakeMidiClient::State> midi = std::make_shared<hzx::rc::testing::FakeMidiClient::State>();
    hzx::rc::testing::Recorder recorder;
    HZXRCSystem* system = nullptr;
    HZXRCConfigSender* config = nullptr;
    std::unique_ptr<HZXRCTargetRegistrarWrapper> registrar;
    std::vector<HZXRCCollectionInfo> walked;
};

TEST_F(EngineTreeTest, aMappedControlChangeReachesTheActionInTheFrameItArrives) {
    QWidget knob;
    std::vector<double> values;
    std::vector<bool> gates;
    NodeRef root = Node::node();
    NodeRef fade = root->addChildWithName(QStringLiteral("synth"))->addChildWithName(QStringLiteral("crossfader"))
                       ->addChildWithName(QStringLiteral("fade"));
    fade->setTargetView(&knob);
    actionChild(fade, "set", "Set", numberAction(&values));
    actionChild(fade, "reset", "Reset", gateAction(&gates));
    walk(root);
    ASSERT_EQ(walked.size(), 1u);

    // The walk has registered the set action under "/synth/crossfader/fade/set". The delivery
    // below shows that address 60 in the mapping leads to that action and not to reset.
    addMapping(R"({"address":60,"input_handler":{"ControlChange":{"channel":3,"controller":21}},"mapping_id":0,)"
               R"("transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]})");
    hzx_rc_update(system);
    // Draining before any MIDI was sent shows that a mapping alone queues nothing, so the count of
    // 1 further down comes from the control change.
    EXPECT_EQ(root->checkRecursivelyForMessages(), 0u);

    // 0xB3 is a control change whose low four bits hold channel 3, counted from zero as in the
    // mapping. Controller 21 matches as well. The value 127 is the top of 0 to 127 and so becomes
    // 1.0 in the range 0.0 to 1.0.
    ASSERT_TRUE(midi->sendBytes(42, {0xB3, 21, 127}));
    ASSERT_TRUE(hzx_rc_update(system));
    // The update only puts the message into the node's queue. The action runs inside this drain,
    // which returns the number of messages it took.
    EXPECT_EQ(root->checkRecursivelyForMessages(), 1u);
    EXPECT_EQ(values, std::vector<double>{1.0});
    EXPECT_TRUE(gates.empty());
}

TEST_F(EngineTreeTest, aFullQueueIsDeliveredWithinOneDrainAndLaterMessagesInTheNext) {
    QWidget pad;
    std::vector<bool> gates;
    std::vector<double> wrongKind;
    NodeRef root = Node::node();
    NodeRef padNode = root->addChildWithName(QStringLiteral("synth"))->addChildWithName(QStringLiteral("snapshotPad"));
    padNode->setTargetView(&pad);
    actionChild(padNode, "saveSnapshot3", "Save Snapshot 3", gateAction(&gates));
    // A number action under a gate path: the gate messages the engine sends it change nothing.
    actionChild(padNode, "saveSnapshot4", "Save Snapshot 4", numberAction(&wrongKind));
    walk(root);

    addMapping(R"({"address":86,"input_handler":{"NoteToGate":{"channel":0,"note":1}},"mapping_id":0,"transforms":[]})");
    // The two notes lead to different nodes, each with its own queue. That is why flooding the
    // first cannot push out the single message for the second.
    addMapping(R"({"address":87,"input_handler":{"NoteToGate":{"channel":0,"note":2}},"mapping_id":1,"transforms":[]})");
    hzx_rc_update(system);
    // Frames without a drain (the renderer stalled): the queue fills to its 300 and drops the rest.
    for (int frame = 0; frame < 4; ++frame) {
        // One status byte serves the whole block through MIDI running status. The 100 pairs after
        // it are 100 note messages for note 1, so four frames bring 400 messages to a queue that
        // holds 300.
        std::vector<std::uint8_t> bytes{0x90};
        for (int i = 0; i < 100; ++i) {
            // Even steps have velocity 1 and odd steps velocity 0. A note-on with velocity 0
            // counts as a note-off, so the gates alternate and begin with true.
            bytes.insert(bytes.end(), {0x01, static_cast<std::uint8_t>(i % 2 ? 0 : 1)});
        }
        ASSERT_TRUE(midi->sendBytes(42, bytes));
        hzx_rc_update(system);
    }
    ASSERT_TRUE(midi->sendBytes(42, {0x90, 0x02, 0x40}));
    hzx_rc_update(system);

    EXPECT_EQ(root->checkRecursivelyForMessages(), 301u);  // 300 on one node, 1 on the other
    ASSERT_EQ(gates.size(), 300u);
    // The order is checked entry by entry, because a single message lost in the middle would flip
    // every value after it.
    for (std::size_t i = 0; i < gates.size(); ++i) {
        EXPECT_EQ(gates[i], i % 2 == 0) << i;
    }
    // The message for the number action was counted among the 301 because it was taken off the
    // queue. A gate is not converted into a number, so the block did not run.
    EXPECT_TRUE(wrongKind.empty());
    EXPECT_EQ(root->checkRecursivelyForMessages(), 0u);

    // What comes after the drain waits for the next one.
    ASSERT_TRUE(midi->sendBytes(42, {0x90, 0x01, 0x40}));
    ASSERT_TRUE(hzx_rc_update(system));
    EXPECT_EQ(root->checkRecursivelyForMessages(), 1u);
    EXPECT_EQ(gates.size(), 301u);
}

TEST_F(EngineTreeTest, registrationSkipsWhatTheEngineCannotTake) {
    NodeRef node = Node::node();
    node->setAction(numberAction());
    std::unique_ptr<HZXRCMessageSenderWrapper> sender = node->nodeTarget()->getSender();
    ASSERT_NE(sender, nullptr);

    // This is a proper wrapper around an empty handle. Cloning it gives null, so a caller can test
    // the result instead of carrying an empty sender further.
    HZXRCMessageSenderWrapper empty{HZXRCMessageSenderHandle()};
    EXPECT_EQ(empty.cloned(), nullptr);
    EXPECT_EQ(empty.innerCloned(), nullptr);

    // This is one half of a surrogate pair. On its own it is not valid Unicode and has no UTF-8
    // form, so a path that contains it is refused.
    const QChar lone(char16_t(0xD800));
    struct Case {
        const HZXRCMessageSenderWrapper* sender;
        QString path;
        bool registered;
    };
    // The first row is good and each later row spoils one thing in it: the sender or the path. A
    // zero character inside a path would end a C string early, so "/synth/lfo", zero, "x" could
    // pass for "/synth/lfo". It is refused instead.
    for (const Case& c : std::vector<Case>{{sender.get(), QStringLiteral("/synth/lfo/freq/set"), true},
                                           {nullptr, QStringLiteral("/synth/lfo/freq/set"), false},
                                           {&empty, QStringLiteral("/synth/lfo/freq/set"), false},
                                           {sender.get(), QString(), false},
                                           {sender.get(), QStringLiteral("/synth/") + lone, false},
                                           {sender.get(), QStringLiteral("/synth/lfo") + QChar(u'\0') + QStringLiteral("x"), false}}) {
        EXPECT_EQ(registrar->registerSender(c.sender, c.path), c.registered) << c.path.toStdString();
    }
    HZXRCTargetRegistrarWrapper noHandle{HZXRCTargetRegistrarHandle()};
    // The sender and the path are the ones accepted above, so only the missing handle can be the
    // cause of the refusal.
    EXPECT_FALSE(noHandle.registerSender(sender.get(), QStringLiteral("/synth/lfo/freq/set")));
    hzx_rc_update(system);
}

TEST_F(EngineTreeTest, handlesOutliveEachOtherInAnyOrder) {
    // The engine keeps the registered sender after the node (and its queue) is gone, the walk's records
    // keep theirs after the engine is gone; every handle is freed exactly once (the sanitizer build checks).
    QWidget knob;
    // The records outlive the block below, and so does the knob they name as host view.
    std::vector<HZXRCCollectionInfo> kept;
    {
        NodeRef root = Node::node();
        NodeRef fade = root->addChildWithName(QStringLiteral("synth"))->addChildWithName(QStringLiteral("crossfader"))
                           ->addChildWithName(QStringLiteral("fade"));
        fade->setTargetView(&knob);
        // The vector goes together with the node at the closing brace, while the action's block
        // still points at it. That holds because blocks run only in a drain, and this test makes
        // none.
        std::vector<double> values;
        actionChild(fade, "set", "Set", numberAction(&values));
        walk(root);
        kept = walked;
        addMapping(R"({"address":60,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,"transforms":[]})");
        hzx_rc_update(system);
    }
    // The node went with its queue: the engine writes into nothing.
    ASSERT_TRUE(midi->sendBytes(42, {0xB0, 1, 64}));
    hzx_rc_update(system);
    hzx_rc_system_free(system);
    // Without this, TearDown would free the system a second time.
    system = nullptr;
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0].targets.size(), 1u);
    // Cloning must still work with both the node and the engine gone, so the sender in the record
    // cannot merely be borrowed from either of them.
    std::unique_ptr<HZXRCMessageSenderWrapper> late = kept[0].targets[0].sender->cloned();
    EXPECT_NE(late, nullptr);
}

} // namespace
