// Key-value observation, bindings and pushing a control's value back to the bound model.
#include "foundation/bindings/WQBindable.h"
#include "foundation/bindings/WQObservable.h"
#include "foundation/bindings/WQValueTransformer.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Exercises observation and two-way binding with a small model, a control that records what it is
// shown, and a transformer that doubles. A change to the model notifies its observers, and a bound
// control then receives the new value; a value propagated from the control goes through the
// reverse transformer into the model's setter and returns to the control by the same notification.
// The binding tests also capture Qt's log messages, because several failures are reported only
// there. Observation ends with its handle, and a binding must cope with a model that is destroyed
// first.
class Model : public WQObservable {
public:
    Model() {
        // The functions capture this, so the model must stay at its address while its keys are in
        // use.
        registerKey("value", [this] { return QVariant(value_); }, [this](const QVariant& v) { setValue(v.toDouble()); });
        // Registered without a setter, which makes the key readable but refuses writes.
        registerKey("readOnly", [] { return QVariant(7); });
    }
    // Stores the value before notifying, so observers that read the key get the new one. Equal
    // values are not filtered out: each call counts and notifies.
    void setValue(double v) {
        value_ = v;
        ++sets;
        didChangeValueForKey("value");
    }
    // Assigning this directly bypasses both the count and the notification.
    double value_ = 0;
    int sets = 0;
};

// Stands in for a widget: it keeps every value pushed to it in order, so tests can check both the
// number of updates and the latest one.
class Control : public WQBindable {
public:
    QStringList exposedBindings() const override { return {"selectedIndex"}; }
    void setValueForBinding(const QString& binding, const QVariant& value) override { shown.push_back({binding, value}); }
    using WQBindable::setInfoForBinding;
    std::vector<std::pair<QString, QVariant>> shown;
};

// The flag decides only whether reversal is allowed; the reverse function itself would halve the
// value either way.
class Doubler : public WQValueTransformer {
public:
    explicit Doubler(bool reversible) : reversible_(reversible) {}
    QVariant transformedValue(const QVariant& v) const override { return v.toDouble() * 2; }
    bool allowsReverseTransformation() const override { return reversible_; }
    QVariant reverseTransformedValue(const QVariant& v) const override { return v.toDouble() / 2; }
    bool reversible_;
};

// Global because Qt takes a plain function pointer as message handler, which cannot carry a
// capture.
std::vector<QString> gMessages;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text) { gMessages.push_back(text); }

class Bindings : public ::testing::Test {
protected:
    void SetUp() override {
        gMessages.clear();
        // The handler applies to the whole process, so the previous one is kept and put back after
        // each test.
        previous_ = qInstallMessageHandler(captureMessages);
    }
    void TearDown() override { qInstallMessageHandler(previous_); }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

TEST(Observation, callsObserversUntilTheHandleGoes) {
    Model model;
    int calls = 0;
    {
        WQObservation handle = model.observe("value", [&] { ++calls; });
        model.setValue(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(model.observerCount("value"), 1);
    }
    model.setValue(2);
    EXPECT_EQ(calls, 1) << "an observation must end exactly when its handle is dropped";
    EXPECT_EQ(model.observerCount("value"), 0);
}

TEST(Observation, handleOutlivingItsObjectIsHarmless) {
    WQObservation handle;
    {
        Model model;
        handle = model.observe("value", [] {});
        EXPECT_TRUE(handle.isActive());
    }
    // Destroying the model makes the handle inactive, and resetting it afterwards must not reach
    // for the model.
    EXPECT_FALSE(handle.isActive());
    handle.reset();
}

TEST(Observation, observerEndingAnotherDuringDeliverySkipsIt) {
    Model model;
    int second = 0;
    // Declared before the first observation because that one's callback refers to it. The test
    // counts on delivery in the order of registration: a runs first and ends b, which must then be
    // skipped in the same round.
    WQObservation b;
    WQObservation a = model.observe("value", [&] { b.reset(); });
    b = model.observe("value", [&] { ++second; });
    model.setValue(1);
    EXPECT_EQ(second, 0);
}

TEST(Observation, unknownKeysReadInvalidAndRefuseWrites) {
    Model model;
    EXPECT_FALSE(model.valueForKey("nothing").isValid());
    EXPECT_FALSE(model.setValueForKey(3, "nothing"));
    EXPECT_FALSE(model.setValueForKey(3, "readOnly")) << "a key without a setter cannot be written";
    EXPECT_EQ(model.valueForKey("readOnly").toInt(), 7);
}

TEST_F(Bindings, bindShowsTheModelValueNowAndAfterEveryChange) {
    Model model;
    // Set without a notification, so the 4 shown below can only come from the initial read in
    // bind.
    model.value_ = 4;
    Control control;
    control.bind("selectedIndex", &model, "value");
    ASSERT_EQ(control.shown.size(), 1u);
    EXPECT_EQ(control.shown[0].second.toDouble(), 4);
    model.setValue(5);
    ASSERT_EQ(control.shown.size(), 2u);
    EXPECT_EQ(control.shown[1].second.toDouble(), 5);
    control.unbindEverything();
    model.setValue(6);
    EXPECT_EQ(control.shown.size(), 2u);
    EXPECT_FALSE(control.infoForBinding("selectedIndex"));
}

TEST_F(Bindings, unexposedBindingIsIgnored) {
    Model model;
    Control control;
    // The model does have a key "value", but the control does not expose a binding of that name.
    control.bind("value", &model, "value");
    EXPECT_FALSE(control.infoForBinding("value"));
}

TEST_F(Bindings, propagateSetsTheObservedKeyAndTheControlFollows) {
    Model model;
    Control control;
    control.bind("selectedIndex", &model, "value");
    // The control is not updated directly: 2 goes to the model's setter, whose notification brings
    // it back as the last value shown.
    control.propagateValue(2.0, "selectedIndex");
    EXPECT_EQ(model.value_, 2);
    EXPECT_EQ(control.shown.back().second.toDouble(), 2);
}

TEST_F(Bindings, propagateWithoutBindingDoesNothing) {
    Control control;
    control.propagateValue(2.0, "selectedIndex");
    // An unbound control is a normal state and stays silent, unlike a binding with a missing part,
    // which logs an error.
    EXPECT_TRUE(gMessages.empty());
}

TEST_F(Bindings, reversibleTransformerIsReversedBeforeTheModelIsSet) {
    Model model;
    Control control;
    control.bind("selectedIndex", &model, "value", WQBindingOptions{std::make_shared<Doubler>(true), std::nullopt});
    // 8 is halved to 4 for the model, and the notification doubles it to 8 again for display.
    control.propagateValue(8.0, "selectedIndex");
    EXPECT_EQ(model.value_, 4);
    EXPECT_EQ(control.shown.back().second.toDouble(), 8) << "the model value is shown transformed";
}

TEST_F(Bindings, irreversibleTransformerWarnsAndSetsTheUntransformedValue) {
    Model model;
    Control control;
    control.bind("selectedIndex", &model, "value", WQBindingOptions{std::make_shared<Doubler>(false), std::nullopt});
    control.propagateValue(8.0, "selectedIndex");
    EXPECT_EQ(model.value_, 8);
    ASSERT_EQ(gMessages.size(), 1u);
    // Only the start is compared, as the text goes on after "in ".
    EXPECT_TRUE(gMessages[0].startsWith("WARNING: binding \"selectedIndex\" has value transformer, but it doesn't allow reverse transformations in "));
}

TEST_F(Bindings, transformerIsFoundByName) {
    WQValueTransformer::setValueTransformerForName(std::make_shared<Doubler>(true), "Doubler");
    Model model;
    Control control;
    // No transformer object is given, just its name, which is looked up among the registered ones;
    // 6 then reaches the model as 3.
    control.bind("selectedIndex", &model, "value", WQBindingOptions{nullptr, QString("Doubler")});
    control.propagateValue(6.0, "selectedIndex");
    EXPECT_EQ(model.value_, 3);
    // Registrations are shared by the whole process. Passing null removes this one, so later tests
    // do not find it.
    WQValueTransformer::setValueTransformerForName(nullptr, "Doubler");
    EXPECT_FALSE(WQValueTransformer::valueTransformerForName("Doubler"));
}

TEST_F(Bindings, missingObjectOrKeyPathLogsAndDropsTheValue) {
    Model model;
    Control control;
    WQBindingInfo noPath;
    noPath.observedObject = &model;
    noPath.observedObjectLifetime = model.lifetimeToken();
    // Puts in a binding that has an object and its lifetime token but no key path; the second one
    // below has the path but no object.
    control.setInfoForBinding("selectedIndex", noPath);
    control.propagateValue(1.0, "selectedIndex");
    WQBindingInfo noObject;
    noObject.observedKeyPath = "value";
    control.setInfoForBinding("selectedIndex", noObject);
    control.propagateValue(1.0, "selectedIndex");
    // Counts setter calls rather than comparing values, so even a write of an unchanged value
    // would be noticed.
    EXPECT_EQ(model.sets, 0);
    ASSERT_EQ(gMessages.size(), 2u);
    EXPECT_EQ(gMessages[0], "ERROR: NSObservedKeyPathKey was nil for binding \"selectedIndex\" in WQBindable::propagateValue");
    EXPECT_EQ(gMessages[1], "ERROR: NSObservedObjectKey was nil for binding \"selectedIndex\" in WQBindable::propagateValue");
}

TEST_F(Bindings, bindingToAGoneModelDropsTheValue) {
    Control control;
    {
        // The model dies at the end of this block while the control still holds the binding to it.
        Model model;
        control.bind("selectedIndex", &model, "value");
    }
    control.propagateValue(1.0, "selectedIndex");   // must not touch freed memory
    // The loss is reported once rather than passed over in silence.
    EXPECT_EQ(gMessages.size(), 1u);
}

TEST_F(Bindings, freeUnbindEverythingTouchesOnlyBindables) {
    Model model;
    Control control;
    control.bind("selectedIndex", &model, "value");
    unbindEverything(&control);
    EXPECT_FALSE(control.infoForBinding("selectedIndex"));
    // Has no expectation of its own: it passes if the call accepts an object that is not a
    // control.
    unbindEverything(&model);   // not a control: nothing
}
