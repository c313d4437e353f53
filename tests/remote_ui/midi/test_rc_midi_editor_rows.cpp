// The mapping editor's rows: read-back clamps, digit limits, the note and octave popups, Tab between
// fields and rows, one completion per finished edit and the button theme left as it was.
#include "remote_ui/midi/QRVNRCMMidiEditTransformNumberRangeView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputCCView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputNTGView.h"
#include "remote_ui/midi/QRVNRCMidiEditInputPBView.h"
#include "remote_ui/midi/QRVNRCMidiMappingConversions.h"
#include "remote_ui/midi/QRVNRCMidiInputNTG.h"

#include "RecordingControllers.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using midi_test::RecordingEditDelegate;

// The button theme is attached before the theme is returned, so the result can go straight into a
// row's constructor.
std::shared_ptr<QRVNRCTheme> themeWithButtons() {
    auto theme = QRVNRCTheme::theme();
    theme->buttonTheme = QRVNButtonTheme::theme();
    theme->buttonTheme->textColor = QColor(230, 230, 230);
    return theme;
}

// Types into a field as the user does and ends the edit with Return.
void typeInto(QLineEdit* field, const QString& text) {
    // Clearing the field first matters because of the digit limits: new digits added to a full
    // field would be refused.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Keeps the menu's own order, so a comparison with the result checks the sequence as well as the
// titles.
QStringList menuTitles(QRVNPopupMenuButton* popup) {
    QStringList titles;
    for (QAction* a : popup->popupMenu()->actions())
        titles << a->text();
    return titles;
}

// One table drives the CC and the pitch bend row, since both must read a channel the same way. An
// empty field reads as 0 and is then clamped, so an empty channel becomes 1 and an empty
// controller stays 0. Channels end at 16 and controllers at 127.
TEST(MidiEditorRows, readBackClampsAsOneTable) {
    struct Case {
        const char* channel;
        const char* controller;
        std::uint8_t savedChannel, savedController;
    };
    const Case cases[] = {
        {"", "0", 1, 0}, {"0", "127", 1, 127}, {"16", "200", 16, 127}, {"99", "-5", 16, 0}, {"7", "", 7, 0},
    };
    // Declared before the rows that point to it, so it is destroyed after them.
    RecordingEditDelegate delegate;
    QRVNRCMidiEditInputCCView cc(QRect(0, 0, 400, 44), themeWithButtons(), &delegate);
    QRVNRCMidiEditInputPBView pb(QRect(0, 0, 400, 44), themeWithButtons(), &delegate);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("channel '") + c.channel + "', controller '" + c.controller + "'");
        // QLineEdit does not run a validator on setText(), so texts such as "-5" get past what
        // typing would allow and the read-back has to clamp them itself.
        cc.channelField()->setText(c.channel);
        cc.controllerField()->setText(c.controller);
        pb.channelField()->setText(c.channel);
        // A new record for each case, so a value left by the case before cannot pass for a result.
        QRVNRCMidiEditViewModelInput model;
        model.inputType = 1;
        cc.updateViewModel(model);
        EXPECT_EQ(model.channel, c.savedChannel);
        EXPECT_EQ(model.controller, c.savedController);
        EXPECT_EQ(model.inputType, 1) << "the rows leave the input type alone";
        QRVNRCMidiEditViewModelInput bend;
        pb.updateViewModel(bend);
        EXPECT_EQ(bend.channel, c.savedChannel);
    }

    QRVNRCMMidiEditTransformNumberRangeView range(QRect(0, 0, 400, 44), themeWithButtons(), &delegate);
    // Fractions from 0 to 1 go in and out, while the fields show whole percents. A null typed text
    // means the user left that field alone.
    struct RangeCase {
        double min, max;
        const char* typedMin;   // null: left alone
        const char* typedMax;
        const char* shownMin;
        const char* shownMax;
        double savedMin, savedMax;
    };
    // 0.505 is shown as 51, and reading that text back would save 0.51. A field whose text was not
    // changed must therefore return the fraction it was given. Once changed, the text counts: "80"
    // saves 0.8, "150" is clamped to 1.0, and both "" and "-3" save 0.
    const RangeCase ranges[] = {
        {0, 1, nullptr, nullptr, "0", "100", 0, 1},
        {0.505, 0.5, nullptr, nullptr, "51", "50", 0.505, 0.5},   // left alone: the fraction given back
        {0, 1, nullptr, "150", "0", "100", 0, 1.0},
        {0.2, 0.4, "80", nullptr, "20", "40", 0.8, 0.4},           // Min above Max is saved as typed
        {0.2, 0.4, "", "-3", "20", "40", 0, 0},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(::testing::Message() << "range " << r.min << " to " << r.max);
        QRVNRCMidiEditViewModelTransforms given;
        given.destinationTransform = QRVNRCMidiEditViewModelTransformDest{r.min, r.max};
        // Has to come before the typing below, because it overwrites the text of both fields.
        range.applyViewModel(given);
        EXPECT_EQ(range.minField()->text(), r.shownMin);
        EXPECT_EQ(range.maxField()->text(), r.shownMax);
        if (r.typedMin)
            range.minField()->setText(r.typedMin);
        if (r.typedMax)
            range.maxField()->setText(r.typedMax);
        // Starts as a copy of the given record, because the row writes only into a destination
        // range that is already there.
        QRVNRCMidiEditViewModelTransforms back = given;
        range.updateViewModel(back);
        EXPECT_DOUBLE_EQ(back.destinationTransform->minValue, r.savedMin);
        EXPECT_DOUBLE_EQ(back.destinationTransform->maxValue, r.savedMax);
    }
    // Without a destination range nothing changes either way.
    range.minField()->setText("33");
    QRVNRCMidiEditViewModelTransforms none;
    // With no range in the record, the typed "33" stays in the field, and the read-back does not
    // create a range.
    range.applyViewModel(none);
    range.updateViewModel(none);
    EXPECT_EQ(range.minField()->text(), "33");
    EXPECT_FALSE(none.destinationTransform);
}

// The channel field takes two characters and the controller field three, enough for 16 and 127.
// The limits bound only the length: 99 can still be typed and is clamped on read-back.
TEST(MidiEditorRows, digitLimitsRefuseTheThirdChannelDigit) {
    QRVNRCMidiEditInputCCView cc(QRect(0, 0, 400, 44), themeWithButtons(), nullptr);
    cc.show();
    QTest::keyClicks(cc.channelField(), "123");
    EXPECT_EQ(cc.channelField()->text(), "12");
    QTest::keyClicks(cc.controllerField(), "1234");
    EXPECT_EQ(cc.controllerField()->text(), "123");
    QTest::keyClicks(cc.controllerField(), "x");
    EXPECT_EQ(cc.controllerField()->text(), "123");
}

// The menu starts at A, but note indexes count from C: B is index 11 and D# is index 3. The row
// must translate between the two orders and cannot use a menu position as the index. Octaves are
// ordered as numbers, so "10" follows "9" and not "1".
TEST(MidiEditorRows, notePopupReadsAToGSharpAndOctavesRunByNumber) {
    auto theme = themeWithButtons();
    RecordingEditDelegate delegate;
    QRVNRCMidiEditInputNTGView row(QRect(0, 0, 400, 44), theme, &delegate);
    EXPECT_EQ(menuTitles(row.noteButton()),
              (QStringList{"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"}));
    EXPECT_EQ(menuTitles(row.octaveButton()), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(row.noteButton()->title().value_or(""), "C") << "C is selected at creation";
    EXPECT_EQ(row.octaveButton()->title().value_or(""), "0");

    // B in octave 10: the editor's conversion clamps the note number to 127.
    QRVNRCMidiEditViewModelInput model{2, 3, 0, 11, 10};
    // Fills both popups from index 11 and octave 10 without a completion, since a refresh from
    // code must not be taken for an edit.
    row.applyViewModel(model);
    EXPECT_EQ(delegate.completions, 0) << "selection from code tells nobody";
    EXPECT_EQ(row.noteButton()->title().value_or(""), "B");
    EXPECT_EQ(row.octaveButton()->title().value_or(""), "10");
    QRVNRCMidiEditViewUpdate update;
    update.address = 1;
    update.input.inputType = 2;   // set by the editor's type popup, never by the rows
    row.updateViewModel(update.input);
    // Compares the whole record, so the channel has to come back as well, and the controller,
    // which this row does not show, must stay 0.
    EXPECT_EQ(update.input, model);
    const auto mapping = QRVNRCMidiMappingFromEditViewUpdate(update);
    ASSERT_TRUE(mapping);
    const auto* ntg = dynamic_cast<const QRVNRCMidiInputNTG*>(mapping->input.get());
    ASSERT_NE(ntg, nullptr);
    // 11 + 10 * 12 is 131, above the MIDI limit. The row hands over index and octave as picked,
    // and only the conversion clamps.
    EXPECT_EQ(ntg->note(), 127);

    // The user picks: the selected note again sends nothing, another one sends one completion.
    auto pick = [](QRVNPopupMenuButton* popup, const QString& title) {
        for (QAction* a : popup->popupMenu()->actions())
            if (a->text() == title)
                return a->trigger();   // the menu is rebuilt by the pick
    };
    pick(row.noteButton(), "B");
    EXPECT_EQ(delegate.completions, 0);
    pick(row.noteButton(), "D#");
    EXPECT_EQ(delegate.completions, 1);
    pick(row.octaveButton(), "4");
    // The count runs on from the note pick, so this pick adds exactly one completion.
    EXPECT_EQ(delegate.completions, 2);
    row.updateViewModel(model);
    EXPECT_EQ(model.noteIndex, 3);
    EXPECT_EQ(model.octave, 4);
}

// Other buttons share the theme object, so the row must set up its popups on themes of their own.
// Image position and alignment are given known values first, so that a change by the row would
// show.
TEST(MidiEditorRows, noteRowLeavesTheSharedButtonThemeAlone) {
    auto theme = themeWithButtons();
    theme->buttonTheme->imagePosition = QRVNImageLeft;
    theme->buttonTheme->contentAlignment = QRVNAlignCenter;
    // A copy of the object and not of the pointer; with the pointer the theme would be compared
    // with itself.
    const auto before = *theme->buttonTheme;
    auto* back = QRVNButtonSimple::buttonWithTheme(theme->buttonTheme);
    back->setTitle(QStringLiteral("Back"));
    QRVNRCMidiEditInputNTGView row(QRect(0, 0, 400, 44), theme, nullptr);
    row.show();
    EXPECT_EQ(theme->buttonTheme->imagePosition, before.imagePosition);
    EXPECT_EQ(theme->buttonTheme->contentAlignment, before.contentAlignment);
    EXPECT_EQ(back->theme(), theme->buttonTheme);
    EXPECT_NE(row.noteButton()->theme(), theme->buttonTheme);
    // The two popups do not share a theme with each other either, so styling one cannot reach the
    // other.
    EXPECT_NE(row.noteButton()->theme(), row.octaveButton()->theme());
    // This button was created without a parent, so no widget deletes it.
    delete back;
}

// The positions add up from the left: the first label starts at 5 and is 74 wide, and a gap of 10
// puts the channel field at 89. That field is 50 wide and ends at 139, the next label runs from
// 149 to 249, and the controller field starts at 259. A 20 high field in a 44 high row sits at y
// 12.
TEST(MidiEditorRows, groupsLieOnOneLine) {
    QRVNRCMidiEditInputCCView cc(QRect(0, 0, 400, 44), themeWithButtons(), nullptr);
    EXPECT_EQ(cc.height(), 44);
    ASSERT_EQ(cc.labels().size(), 2);
    EXPECT_EQ(cc.labels()[0]->x(), 5);
    EXPECT_EQ(cc.labels()[0]->width(), 74);
    EXPECT_EQ(cc.channelField()->geometry(), QRect(89, 12, 50, 20)) << "a first group's control at 89";
    EXPECT_EQ(cc.labels()[1]->x(), 139 + 10);
    EXPECT_EQ(cc.labels()[1]->width(), 100);
    EXPECT_EQ(cc.controllerField()->geometry(), QRect(149 + 100 + 10, 12, 60, 20));
    EXPECT_TRUE(cc.labels()[1]->alignment() & Qt::AlignRight);
    EXPECT_EQ(cc.labels()[1]->text(), "Controller");

    QRVNRCMidiEditInputNTGView ntg(QRect(0, 0, 400, 44), themeWithButtons(), nullptr);
    EXPECT_EQ(ntg.noteButton()->width(), 60);
    EXPECT_EQ(ntg.octaveButton()->x(), ntg.noteButton()->geometry().right() + 1 + 2);
    // The centre of an integer rectangle can be half a pixel off, so a difference of 1 from the
    // row's middle at 22 is accepted.
    EXPECT_NEAR(ntg.noteButton()->geometry().center().y(), 22, 1);
    EXPECT_EQ(ntg.labels()[1]->text(), "Note & Octave");
}

TEST(MidiEditorRows, tabRunsThroughTheRowAndOnToTheRangeRow) {
    RecordingEditDelegate delegate;
    QWidget window;
    // The layout belongs to the window and gives it the added rows as children, so the rows made
    // with new below are deleted with the window.
    auto* layout = new QVBoxLayout(&window);
    auto* cc = new QRVNRCMidiEditInputCCView(QRect(0, 0, 400, 44), themeWithButtons(), &delegate);
    auto* range = new QRVNRCMMidiEditTransformNumberRangeView(QRect(0, 0, 400, 44), themeWithButtons(), &delegate);
    layout->addWidget(cc);
    layout->addWidget(range);
    // Joins the CC row's last field to the range row's first one. It is done after both rows are
    // in the same window, because Qt keeps a separate focus chain for each window.
    cc->setLastFieldNextKeyView(range->firstFieldView());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    cc->firstFieldView()->setFocus();
    ASSERT_TRUE(cc->channelField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(cc->controllerField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(range->minField()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(range->maxField()->hasFocus());

    // One finished edit, one completion: Return, then leaving the changed field.
    const int before = delegate.completions;
    // Clearing, typing and Return together must give one completion. It is counted from `before`,
    // so the Tab moves above do not matter.
    typeInto(range->maxField(), "80");
    EXPECT_EQ(delegate.completions, before + 1);
    // QLineEdit can report a finished edit on Return and again when the focus leaves. The row has
    // to drop the second report when the text has not changed in between.
    range->minField()->setFocus();
    EXPECT_EQ(delegate.completions, before + 1) << "leaving a field that did not change since sends nothing";
}

TEST(MidiEditorRows, withoutADelegateFinishedEditsTellNobody) {
    // Held by a unique_ptr so that the test can destroy the delegate while the row is still alive.
    auto delegate = std::make_unique<RecordingEditDelegate>();
    QRVNRCMidiEditInputPBView row(QRect(0, 0, 400, 44), themeWithButtons(), delegate.get());
    row.show();
    delegate.reset();   // the weak reference clears
    // Finishes an edit after the delegate is gone. The row must look at its reference at that
    // moment and not use an address it kept.
    typeInto(row.channelField(), "5");
    EXPECT_EQ(row.delegate(), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
