// Ports: content and the grey image of a control value, compatibility, connections with undo on the
// render queue, normals, and the output buffer of control values.
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "platform/kestrix/KXColor.h"
#include "tests/engine/model/runtime/RuntimeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds ports on a rack with a core and checks the content they answer with, which ports may be
// joined, and what cables, normals and undo leave behind. Each port gets its kinds, a model object
// and a registration with the core before use, because links are stored as model ids on both ends.
// Connections are changed on the render queue, while undo and redo are called from the test's own
// thread. Images are compared by pointer, so an equal result means the same object and not just
// the same colour.
class PortsTest : public ::testing::Test {
protected:
    template <class T>
    std::shared_ptr<T> makePort(const QString& name, std::uint64_t types) {
        auto port = HZXPort::portWithName<T>(name, rack.module);
        port->setSupportedContentTypes(types);
        port->attachNewModelObject();
        rack.registerWithCore(port);
        return port;
    }
    // Reads the red channel only. ASSERT cannot be used in a function that returns a value, so a
    // wrong type returns -100.0, which no case expects, and the caller's comparison fails too.
    static double grey(const std::shared_ptr<KXDrawable>& image) {
        auto color = std::dynamic_pointer_cast<KXColor>(image);
        EXPECT_TRUE(color);
        return color ? color->red() : -100.0;
    }

    RackHarness rack;
};

TEST_F(PortsTest, controlOnlyPortAnswersImagesWithAGreyOfItsValue) {
    auto lfo = makePort<HZXPortOut>("lfo", HZXPortContentTypeControl);
    EXPECT_DOUBLE_EQ(grey(lfo->image()), 0.5) << "a new port's value is 0.0";
    struct Case {
        double value, grey;
    };
    // The grey is (value + 1) / 2: -1 gives 0, 0 gives 0.5 and 1 gives 1. It is not clamped, so 3
    // gives 2.
    for (const Case& c : {Case{1.0, 1.0}, Case{-1.0, 0.0}, Case{0.0, 0.5}, Case{3.0, 2.0}}) {
        lfo->setControlValue(c.value);
        EXPECT_DOUBLE_EQ(grey(lfo->image()), c.grey) << "value " << c.value;
    }
    std::shared_ptr<KXDrawable> cached = lfo->image();
    EXPECT_EQ(lfo->image(), cached) << "rebuilt only after the value changed";
}

TEST_F(PortsTest, dualModePortAnswersFromItsStoreAndKindThreeIsNothing) {
    // 3 is the image and control kinds together.
    auto both = makePort<HZXPortIn>("both", 3);
    EXPECT_TRUE(both->isDualMode());
    auto white = KXColor::whiteColor();
    both->setImage(white);
    // Converted to grey this value would be black. A port that holds images itself answers with
    // the stored white and leaves the control value out of it.
    both->setControlValue(-1.0);
    EXPECT_EQ(both->image(), white);
    // Content is asked for one kind at a time; the combined mask names no single kind and yields
    // nothing.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(both->contentOfType(3)));
    both->setContent(HZXPortContent());  // nothing: logged, and the port is cleared
    EXPECT_EQ(both->image(), KXColor::blackColor());
    EXPECT_EQ(both->controlValue(), 0.0);
}

TEST_F(PortsTest, compatibilityFollowsTheRule) {
    auto imageOut = makePort<HZXPortOut>("imageOut", HZXPortContentTypeImage);
    auto controlOut = makePort<HZXPortOut>("controlOut", HZXPortContentTypeControl);
    auto imageIn = makePort<HZXPortIn>("imageIn", HZXPortContentTypeImage);
    auto controlIn = makePort<HZXPortIn>("controlIn", HZXPortContentTypeControl);
    struct Case {
        HZXPort* a;
        HZXPort* b;
        bool compatible;
        const char* what;
    };
    // An input needs an output and the other way round. A shared kind is enough, and a control
    // output also fits an image input, since its value can be shown as grey. An image has no
    // control value, so that direction is refused. The answer does not depend on which of the two
    // ports is asked.
    const Case cases[] = {
        {imageOut.get(), controlIn.get(), false, "image output to control input"},
        {controlIn.get(), imageOut.get(), false, "control input to image output"},
        {controlOut.get(), imageIn.get(), true, "control output to image input"},
        {imageIn.get(), controlOut.get(), true, "image input to control output"},
        {imageOut.get(), imageIn.get(), true, "shared kind"},
        {imageIn.get(), controlIn.get(), false, "two inputs"},
        {imageIn.get(), nullptr, false, "no other port"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->isCompatiblePort(c.b), c.compatible) << c.what;
    }
}

TEST_F(PortsTest, connectRecordsItsUndoFirstAndUndoDisconnectsThenRedoReconnects) {
    auto out = makePort<HZXPortOut>("out", HZXPortContentTypeImage);
    auto in = makePort<HZXPortIn>("in", HZXPortContentTypeImage);
    auto group = HZXUndoComposite::groupWithName(QString("Patch Cable"));
    rack.render->dispatchSyncToQueue([&] { in->connectTo(out, group); });
    // The connection adds its inverse to the group it is given; nothing reaches the undo manager
    // until the group is registered below.
    ASSERT_EQ(group->undos().size(), 1u);
    EXPECT_EQ(group->undos()[0].selector(), "removeFromFromUndo:");
    EXPECT_TRUE(in->isConnected());
    EXPECT_TRUE(out->isConnected());
    // Both ends record the link: the input holds one id, the output a set, as one output can feed
    // several inputs.
    EXPECT_EQ(in->inputID(), hzx_model_access::uuid(*out->modelObject()));
    EXPECT_EQ(out->outputIDs().count(in->modelObject()->uuid()), 1u);
    HZXPatchChangeManager::registerUndoGroup(group);
    drainMainQueue();

    rack.undo().undo();  // main thread; the change runs on the render queue
    // Checked without a drain, so the change on the render queue must be finished when undo()
    // returns.
    EXPECT_FALSE(in->isConnected());
    EXPECT_FALSE(out->isConnected());
    ASSERT_TRUE(rack.undo().canRedo());
    EXPECT_EQ(rack.undo().redoActionName(), "Patch Cable");
    rack.undo().redo();
    EXPECT_TRUE(in->isConnected());
    EXPECT_TRUE(out->isConnected());
}

TEST_F(PortsTest, removeLeavesTheNormalInPlace) {
    auto out = makePort<HZXPortOut>("out", HZXPortContentTypeImage);
    auto in = makePort<HZXPortIn>("in", HZXPortContentTypeImage);
    rack.render->dispatchSyncToQueue([&] {
        // The normal and the cable lead to the same output here, which shows that they are stored
        // apart: removing the cable clears the input's connection and the output's id set, but not
        // normalID.
        in->normalTo(out);
        // A null group means that the change is made without recording an undo.
        in->connectTo(out, nullptr);
        auto group = HZXUndoComposite::anonymousGroup();
        in->removeFrom(out, group);
        EXPECT_EQ(group->undos()[0].selector(), "connectToFromUndo:");
    });
    EXPECT_FALSE(in->isConnected());
    EXPECT_TRUE(out->outputIDs().empty());
    EXPECT_TRUE(in->isNormalled());
    EXPECT_EQ(in->normalID(), hzx_model_access::uuid(*out->modelObject()));
}

TEST_F(PortsTest, controlBufferFollowsTheValueAndIsDroppedWhenNothingReadsTheOutput) {
    auto out = makePort<HZXPortOut>("out", HZXPortContentTypeControl);
    auto in = makePort<HZXPortIn>("in", HZXPortContentTypeControl);
    rack.render->dispatchSyncToQueue([&] {
        in->connectTo(out, nullptr);
        out->setControlValue(0.25);
        // The first buffered read creates the entry. From then on each store updates it while
        // something reads the output, so 0.5 is there at once and not one store later.
        EXPECT_EQ(std::get<double>(out->contentBufferedOfType(HZXPortContentTypeControl)), 0.25);
        out->setControlValue(0.5);
        EXPECT_EQ(std::get<double>(out->buffer().at(HZXPortContentTypeControl)), 0.5);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(out->contentBufferedOfType(7)));

        in->removeFrom(out, nullptr);
        // The entry goes with the next store after the cable is removed. A later buffered read
        // still answers, with the current 0.75.
        out->setControlValue(0.75);
        EXPECT_EQ(out->buffer().count(HZXPortContentTypeControl), 0u) << "dropped once nothing reads it";
        EXPECT_EQ(std::get<double>(out->contentBufferedOfType(HZXPortContentTypeControl)), 0.75);
    });
}

TEST_F(PortsTest, jackViewIsBuiltFromTheOptionsAndReportsMouseEventsToTheModule) {
    auto in = makePort<HZXPortIn>("mod", HZXPortContentTypeControl);
    in->setDisplayName("Mod");
    // The caller owns the returned widget, which is why it is put in a unique_ptr.
    std::unique_ptr<QWidget> view(in->defaultView());
    auto* jack = dynamic_cast<FakeJackView*>(view.get());
    ASSERT_NE(jack, nullptr);
    EXPECT_EQ(jack->label, "Mod");
    EXPECT_EQ(jack->types, 2u);
    EXPECT_FALSE(jack->isOutput);
    // The view holds its delegate weakly, so it must be locked before use.
    auto delegate = jack->delegate.lock();
    ASSERT_TRUE(delegate);
    delegate->portControlReceivedMouseEvent({1, QPointF(), {}});
    ASSERT_EQ(rack.module->mouseEvents.size(), 1u);
    EXPECT_EQ(rack.module->mouseEvents[0].port, in.get());
    EXPECT_EQ(rack.module->mouseEvents[0].type, 1);
    // The model object leads back to the port that controls it.
    EXPECT_EQ(hzx_model_access::as<HZXModelPort>(in->modelObject())->controller(), in);
}

TEST_F(PortsTest, cleanUpClearsTheContentAndTheModel) {
    auto out = makePort<HZXPortOut>("out", HZXPortContentTypeImage);
    out->setImage(KXColor::whiteColor());
    // Cleaning up also gives back the entity id that makePort obtained. The description must still
    // work without a model object and keep the port's name.
    rack.render->dispatchSyncToQueue([&] { out->cleanUp(); });
    EXPECT_EQ(out->image(), KXColor::blackColor());
    EXPECT_EQ(out->modelObject(), nullptr);
    EXPECT_FALSE(out->holdsEntityId());
    EXPECT_NE(out->description().find("named out"), std::string::npos);
}

}  // namespace
