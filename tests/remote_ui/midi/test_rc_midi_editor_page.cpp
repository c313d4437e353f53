// The mapping editor page against a recording controller: an unmapped address, a type change asking for
// recreation without a save, a same-type refresh keeping rows and focus, one update per finished edit,
// Back saving first, the duplicate notice with its alert and three answers, and Tab between the rows.
#include "remote_ui/midi/QRVNRCMMidiEditTransformNumberRangeView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputCCView.h"
#include "remote_ui/midi/QRVNRCMidiEditView.h"
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"

#include "RecordingControllers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using midi_test::RecordingEditController;
using Calls = std::vector<std::string>;

// Tests set `model` first and then call open(). The page reads the model through a closure, so a
// later assignment shows only after mappingsChanged() or selectedAddressChanged(). The one
// recording controller is passed for both controller arguments, so its single `calls` list gives
// the order across both. `page` is declared last and is therefore destroyed first, while the
// model, controller and theme it uses still exist.
struct EditorPage : ::testing::Test {
    std::shared_ptr<QRVNRCTheme> theme = [] {
        auto t = QRVNRCTheme::theme();
        t->buttonTheme = QRVNButtonTheme::theme();
        return t;
    }();
    std::shared_ptr<RecordingEditController> controller = std::make_shared<RecordingEditController>();
    QRVNRCMidiEditViewModel model = unmapped();
    std::unique_ptr<QRVNRCMidiEditView> page;

    static QRVNRCMidiEditViewModel unmapped() {
        QRVNRCMidiEditViewModel m;
        m.address = 5;
        m.title = "Cutoff Set";
        return m;
    }
    // The input record lists type, channel, controller, note index and octave, so {1, 2, 74, 0, 0}
    // is a CC on channel 2, controller 74. The range is stored as fractions: 0.25 and 0.75 stand
    // for 25 and 75 percent.
    static QRVNRCMidiEditViewModel ccMapping(bool withRange) {
        QRVNRCMidiEditViewModel m = unmapped();
        m.mapped = true;
        m.input = {1, 2, 74, 0, 0};
        if (withRange)
            m.transforms.destinationTransform = QRVNRCMidiEditViewModelTransformDest{0.25, 0.75};
        return m;
    }
    // Set up `model` before this call, since the page shows it from the start. The wait for
    // activation matters because Qt gives keyboard focus only within an active window, and the
    // focus and Tab tests depend on it. ASSERT_TRUE needs a void function, and a failure leaves
    // this helper only.
    void open() {
        page = std::make_unique<QRVNRCMidiEditView>(QRect(0, 0, 480, 400), theme, [this] { return model; }, controller,
                                                    controller);
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    QRVNRCMidiEditMappingView* stack() const { return page->mappingEditView(); }
    // Triggers the menu's own action, so the choice takes the same path as a user's pick. It
    // returns straight after the trigger and never steps further through the action list; FAIL is
    // reached only when no title matches.
    void pickInputType(const QString& title) {
        for (QAction* a : stack()->inputPopupButton()->popupMenu()->actions())
            if (a->text() == title)
                return a->trigger();
        FAIL() << "no input type " << title.toStdString();
    }
    // Needs a model with duplicates, because without a notice there is no infoView() to click. The
    // alert is returned while it is still showing, so opening it must not block until an answer is
    // given.
    QMessageBox* openAlert() {
        page->mappingEditView()->infoView()->button()->handleClick(nullptr);
        return stack()->duplicateAlert();
    }
};

TEST_F(EditorPage, anUnmappedAddressShowsOnlyTheInputTypeRow) {
    open();
    auto* header = page->editHeader();
    EXPECT_EQ(header->titleView()->titleField()->text(), "Cutoff Set");
    EXPECT_FALSE(header->titleView()->mappednessIndicator()->isHidden());
    EXPECT_TRUE(header->removeButton()->disabled());
    EXPECT_TRUE(header->titleView()->state().target.selected) << "unmapped reads as selected";
    EXPECT_EQ(stack()->inputPopupButton()->title().value_or(""), "None");
    // childViews() lists the rows from top to bottom, so this one comparison rules out a notice,
    // an input row and a range row together.
    EXPECT_EQ(stack()->childViews(), QList<QWidget*>{stack()->rowView()});
    EXPECT_EQ(stack()->inputView(), nullptr);
    EXPECT_EQ(stack()->transformView(), nullptr);
    QStringList menu;
    for (QAction* a : stack()->inputPopupButton()->popupMenu()->actions())
        menu << a->text();
    // The menu runs by title and not by type number: None is type 0 but stands second, after CC,
    // which is type 1.
    EXPECT_EQ(menu, (QStringList{"CC (Control Change)", "None", "Note To Gate", "Pitch Bend"}));
    EXPECT_EQ(header->height(), 40);
    EXPECT_EQ(page->scrollView()->geometry().top(), 40);
    EXPECT_EQ(header->backButton()->x(), 3);
    // QRect::right() is left + width - 1, so 1 is added to get the outer edge, which lies at 477
    // in the 480 wide page.
    EXPECT_EQ(header->removeButton()->geometry().right() + 1, 480 - 3);
    EXPECT_EQ(stack()->inputPopupButton()->width(), 300);
}

// A pick does not build the new row itself. The page asks the controller to recreate address 5 as
// type 1 and keeps its old rows until a refresh brings a model of the new type.
TEST_F(EditorPage, aTypeChangeAsksForRecreationAndSavesNothing) {
    open();
    pickInputType("CC (Control Change)");
    EXPECT_EQ(controller->calls, (Calls{"recreate 5 1"}));
    EXPECT_EQ(stack()->inputView(), nullptr) << "the page waits for the recreated mapping";

    // Plays the part of the controller's answer. The model has to change before mappingsChanged(),
    // because the page fetches it during that call.
    model = ccMapping(true);
    page->mappingsChanged();
    auto* cc = dynamic_cast<QRVNRCMidiEditInputCCView*>(stack()->inputView());
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->channelField()->text(), "2");
    EXPECT_EQ(cc->controllerField()->text(), "74");
    ASSERT_NE(stack()->transformView(), nullptr);
    const QList<QWidget*> rows = stack()->childViews();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], stack()->rowView());
    EXPECT_EQ(rows[1], cc);
    EXPECT_FALSE(page->editHeader()->removeButton()->disabled());
    // The list is unchanged after the refresh: filling the fields from code must not count as an
    // edit, or each refresh would cause another save.
    EXPECT_EQ(controller->calls, (Calls{"recreate 5 1"}));

    // Picking the type already shown asks for nothing.
    pickInputType("CC (Control Change)");
    EXPECT_EQ(controller->calls.size(), 1u);
}

TEST_F(EditorPage, aSameTypeRefreshKeepsTheRowsAndTheirFocus) {
    model = ccMapping(true);
    open();
    auto* cc = dynamic_cast<QRVNRCMidiEditInputCCView*>(stack()->inputView());
    ASSERT_NE(cc, nullptr);
    // A QPointer turns null when its widget is destroyed, so it can tell later whether the range
    // row survived.
    QPointer<QWidget> range = dynamic_cast<QWidget*>(stack()->transformView());
    cc->controllerField()->setFocus();
    ASSERT_TRUE(cc->controllerField()->hasFocus());

    // Only values change here and the type stays 1, which is the condition for refilling the
    // existing rows in place.
    model.input.controller = 10;
    model.transforms.destinationTransform->maxValue = 0.5;
    page->selectedAddressChanged();
    // Widgets released with deleteLater() live on until their deferred delete events are handled.
    // Without this flush a dropped range row would still look alive below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stack()->inputView(), cc);
    EXPECT_TRUE(range);
    EXPECT_EQ(cc->controllerField()->text(), "10");
    EXPECT_TRUE(cc->controllerField()->hasFocus());
    EXPECT_EQ(static_cast<QRVNRCMMidiEditTransformNumberRangeView*>(range.data())->maxField()->text(), "50");
}

TEST_F(EditorPage, oneFinishedEditSendsOneUpdate) {
    model = ccMapping(true);
    open();
    auto* cc = dynamic_cast<QRVNRCMidiEditInputCCView*>(stack()->inputView());
    ASSERT_NE(cc, nullptr);
    cc->controllerField()->setFocus();
    // Selecting the text lets the first digit replace "74". Otherwise the field would fill up at
    // three digits and refuse the rest of "200".
    cc->controllerField()->selectAll();
    QTest::keyClicks(cc->controllerField(), "200");
    EXPECT_TRUE(controller->calls.empty()) << "typing alone saves nothing";
    QTest::keyClick(cc->controllerField(), Qt::Key_Return);
    // A fatal assertion, because the next line takes back() of the recorded updates, which is
    // undefined on an empty vector.
    ASSERT_EQ(controller->calls, (Calls{"edited"}));
    const QRVNRCMidiEditViewUpdate& update = controller->updates.back();
    EXPECT_EQ(update.address, 5);
    EXPECT_EQ(update.input.inputType, 1);
    EXPECT_EQ(update.input.channel, 2);
    EXPECT_EQ(update.input.controller, 127) << "clamped";
    // The update carries the whole mapping and not just the edited field, so the untouched range
    // must come along with its original fractions.
    ASSERT_TRUE(update.transforms && update.transforms->destinationTransform);
    EXPECT_DOUBLE_EQ(update.transforms->destinationTransform->minValue, 0.25);
    EXPECT_DOUBLE_EQ(update.transforms->destinationTransform->maxValue, 0.75);
}

// Back records a save before it leaves, even though nothing was typed. Remove records no save, so
// an edit is not written to a mapping that is about to go.
TEST_F(EditorPage, backSavesFirstAndRemoveOnlyRemoves) {
    model = ccMapping(false);
    open();
    QTest::mouseClick(page->editHeader()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->calls, (Calls{"remove"}));
    controller->calls.clear();
    QTest::mouseClick(page->editHeader()->backButton(), Qt::LeftButton);
    EXPECT_EQ(controller->calls, (Calls{"edited", "back"}));

    // Removed: the next refresh shows the address unmapped with the Input Type row alone.
    model = unmapped();
    page->mappingsChanged();
    EXPECT_EQ(stack()->childViews(), QList<QWidget*>{stack()->rowView()});
    EXPECT_TRUE(page->editHeader()->removeButton()->disabled());
}

TEST_F(EditorPage, duplicateNoticeOpensTheAlertWithItsThreeAnswers) {
    struct Case {
        const char* answer;
        Calls calls;
    };
    const Case cases[] = {
        {"Remove This Mapping", {"remove"}},
        {"Remove Other Mappings", {"remove duplicates"}},
        {"Cancel", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // All three rounds share one controller, so the list is emptied before each page is
        // opened.
        controller->calls.clear();
        model = ccMapping(false);
        model.duplicates = QRVNRCMidiEditViewDuplicatesModel{"CC 74 is also used in 1 other mapping."};
        open();
        ASSERT_NE(stack()->infoView(), nullptr);
        EXPECT_EQ(stack()->childViews().value(0), stack()->infoView()) << "the notice lies above the Input Type row";
        EXPECT_EQ(stack()->childViews().value(1), stack()->rowView());
        EXPECT_EQ(stack()->infoView()->textField()->text(), "Duplicate mapping  -");
        EXPECT_EQ(stack()->infoView()->height(), 45);
        // The header title takes the theme's info colour while the model reports duplicates.
        const QColor title = page->editHeader()->titleView()->titleField()->palette().color(QPalette::WindowText);
        EXPECT_EQ(title, theme->infoColor);

        QMessageBox* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->text(), "Duplicate Mapping");
        EXPECT_EQ(alert->informativeText(), "CC 74 is also used in 1 other mapping.");
        QList<QAbstractButton*> buttons = alert->buttons();
        // QMessageBox arranges its buttons by role and platform style, and buttons() need not
        // follow the screen order. Sorting by x gives the order the user sees.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        QStringList order;
        for (QAbstractButton* b : buttons)
            order << b->text();
        EXPECT_EQ(order, (QStringList{"Remove This Mapping", "Remove Other Mappings", "Cancel"})) << "left to right";
        for (QAbstractButton* b : buttons)
            if (b->text() == c.answer) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        // Cancel expects an empty list: closing the alert must neither save nor remove anything.
        EXPECT_EQ(controller->calls, c.calls);
        // open() builds its new page before it releases the old one, so the page is dropped here
        // to keep just one alive at a time.
        page.reset();
    }
}

// Going from type 1 to 3 replaces the input row while a notice is present. The four rows must then
// be notice, input type, input and range, so new rows have to be placed with the notice counted
// in.
TEST_F(EditorPage, aTypeChangeKeepsTheNoticeOnTop) {
    model = ccMapping(true);
    model.duplicates = QRVNRCMidiEditViewDuplicatesModel{"x"};
    open();
    model.input.inputType = 3;
    page->mappingsChanged();
    const QList<QWidget*> rows = stack()->childViews();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], stack()->infoView());
    EXPECT_EQ(rows[1], stack()->rowView());
    // Clearing the optional takes the notice away on the next refresh, and the Input Type row
    // moves back to index 0.
    model.duplicates.reset();
    page->mappingsChanged();
    EXPECT_EQ(stack()->infoView(), nullptr);
    EXPECT_EQ(stack()->childViews().value(0), stack()->rowView());
}

TEST_F(EditorPage, tabCyclesThroughTheInputAndRangeRows) {
    model = ccMapping(true);
    open();
    auto* cc = dynamic_cast<QRVNRCMidiEditInputCCView*>(stack()->inputView());
    auto* range = dynamic_cast<QRVNRCMMidiEditTransformNumberRangeView*>(stack()->transformView());
    ASSERT_TRUE(cc && range);
    cc->channelField()->setFocus();
    const QWidget* expected[] = {cc->controllerField(), range->minField(), range->maxField(), cc->channelField()};
    for (const QWidget* next : expected) {
        // Each Tab goes to whichever widget has the focus now, so every step starts where the last
        // one ended. The fourth wraps from the range's maximum back to the channel field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

// The page gets a null model getter here. Saving, changing the type and removing duplicates must
// each do nothing, and the view model stays at input type 0.
TEST_F(EditorPage, withoutAModelNothingIsSavedOrRecreated) {
    QRVNRCMidiEditView bare(QRect(0, 0, 400, 300), theme, nullptr, controller, controller);
    bare.saveChanges();
    bare.mappingEditViewInputTypeChanged(1);
    bare.mappingEditDuplicatesViewHandleDeleteOtherMappings();
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_EQ(bare.mappingEditView()->getViewModel().input.inputType, 0);
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget is created, and the tests create
    // theirs inside RUN_ALL_TESTS().
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
