// The MIDI sources header: the popup rebuilt from the query before it draws, the user's picks forwarded
// one by one, the disabled popup without sources and the strip's geometry with and without the learn group.
#include "remote_ui/midi/QRVNRCMidiFeatures.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/rc/QRVNRCHorizontalRule.h"
#include "widgets/button/QRVNChoiceButton.h"
#include "widgets/led/QRVNLEDView.h"

#include "RecordingControllers.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using midi_test::RecordingFilterController;

// Feeds the header from plain fields: the query reads sources and message from the fixture each
// time it runs, so a test changes them, tells the view and calls turn() to see the result. Until
// turn() handles the posted refresh, the popup still shows its former content. Picks go the other
// way, from a triggered menu action through the view to the recording controller, and do not
// change the sources.
struct SettingsViewTest : ::testing::Test {
    std::vector<QRVNRCMidiFilterSource> sources{{"Zeta Keys", 7, false}, {"Alpha Pads", 3, true}};
    std::optional<QString> message;
    int queries = 0;
    std::shared_ptr<RecordingFilterController> controller = std::make_shared<RecordingFilterController>();

    // Captures the fixture by pointer, so the returned query must not outlive it. The count rises
    // with each run and so tells how often the view was rebuilt.
    QRVNRCMidiFilterViewModelQuery query() {
        return [this] {
            ++queries;
            QRVNRCMidiFilterViewModel model;
            model.sources = sources;
            model.noSourcesMessage = message;
            return model;
        };
    }
    // The popup is not yet filled on return; call turn() first. The view does not keep the
    // controller alive, as the fixture holds the owning pointer.
    std::unique_ptr<QRVNRCMidiSettingsView> makeView(int width = 400) {
        auto view = std::make_unique<QRVNRCMidiSettingsView>(QRect(0, 0, width, QRVNRCMidiSettingsView::kHeight),
                                                             QRVNRCTheme::theme(), query());
        view->setController(controller);
        return view;
    }
    // Lets the posted refresh run.
    static void turn() { QCoreApplication::processEvents(); }
    static QStringList menuEntries(QRVNPopupMenuButton* popup) {
        QStringList entries;
        for (QAction* a : popup->popupMenu()->actions())
            entries << (a->text() + (a->isChecked() ? " [x]" : " [ ]"));
        return entries;
    }
    // The index is the position in the menu, which is sorted by name, and not in sources: 1 is
    // "Zeta Keys", the first source given. Triggering the action acts like the user's click and
    // toggles the entry.
    static void pick(QRVNPopupMenuButton* popup, int index) { popup->popupMenu()->actions().at(index)->trigger(); }
};

TEST_F(SettingsViewTest, sourcesSortedByNameWithTheAllowedOnesCheckedAndTitled) {
    auto view = makeView();
    turn();
    auto* popup = view->popupButton();
    // The sources were given with Zeta first. Only endpoint 3 is allowed, so it alone is checked
    // and named in the title.
    EXPECT_EQ(menuEntries(popup), (QStringList{"Alpha Pads [x]", "Zeta Keys [ ]"}));
    EXPECT_EQ(popup->title().value_or(""), "Alpha Pads");
    EXPECT_FALSE(popup->disabled());
    EXPECT_TRUE(controller->calls.empty()) << "a rebuild selects from code and tells nobody";
}

TEST_F(SettingsViewTest, eachPickReachesTheControllerOnceWithItsEndpoint) {
    auto view = makeView();
    turn();
    auto* popup = view->popupButton();
    pick(popup, 1);   // Zeta Keys, not allowed yet
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"selected 7"}));
    EXPECT_EQ(popup->title().value_or(""), "Alpha Pads, Zeta Keys") << "the first stays selected";
    // Both entries are checked by now, so these picks uncheck them, endpoint 3 and then 7. Each is
    // reported with its own number and not as a new set.
    pick(popup, 0);
    pick(popup, 1);
    EXPECT_EQ(controller->calls, (std::vector<std::string>{"selected 7", "deselected 3", "deselected 7"}));
    EXPECT_EQ(popup->title().value_or(""), "None");

    // The next draw shows the allowed set again, as the MIDI state holds it, and tells nobody.
    view->setNeedsDisplay();
    turn();
    EXPECT_EQ(menuEntries(popup), (QStringList{"Alpha Pads [x]", "Zeta Keys [ ]"}));
    EXPECT_EQ(controller->calls.size(), 3u);
}

TEST_F(SettingsViewTest, withoutAControllerPicksAreDropped) {
    auto view = makeView();
    // Releases the only owner, so the view's reference finds nothing when the pick arrives. The
    // menu and the title still follow the pick.
    controller.reset();
    turn();
    pick(view->popupButton(), 1);
    EXPECT_EQ(view->popupButton()->title().value_or(""), "Alpha Pads, Zeta Keys");
}

TEST_F(SettingsViewTest, withoutSourcesThePopupIsDisabledWithTheMessage) {
    for (const bool listGiven : {true, false}) {
        SCOPED_TRACE(listGiven ? "an empty list" : "no list");
        // Set again for the second round, as the fixture's fields outlast the first. The message
        // is still set then, yet the popup must be enabled: it disables only when there are no
        // sources.
        sources = {{"Alpha Pads", 3, true}};
        auto view = makeView();
        turn();
        ASSERT_FALSE(view->popupButton()->disabled());

        // The last endpoint goes: the next draw disables the popup.
        sources.clear();
        message = QStringLiteral("No Available Sources");
        QRVNRCMidiFilterViewModelQuery base = query();
        auto* popup = view->popupButton();
        // A second view for the case without a list. In the second round its query removes the
        // list that the first view still gets as empty, and both must end up disabled alike. It
        // also has no theme.
        QRVNRCMidiSettingsView other(QRect(0, 0, 400, 85), nullptr, [base, listGiven] {
            auto model = base();
            if (!listGiven)
                model.sources.reset();
            return model;
        });
        // Only the older view needs a notice. The new one is filled for the first time in the same
        // turn.
        view->endpointsUpdated();
        turn();
        for (QRVNPopupMenuButton* p : {popup, other.popupButton()}) {
            EXPECT_TRUE(p->disabled());
            EXPECT_EQ(p->title().value_or(""), "No Available Sources");
            EXPECT_EQ(p->toolTip(), "No Available Sources");
            EXPECT_TRUE(p->popupMenu()->actions().isEmpty());
        }

        // A source comes back: the next draw enables the popup again.
        sources = {{"Alpha Pads", 3, false}};
        view->endpointsUpdated();
        turn();
        // The message is still set, so it is the returning source that enables the popup. The
        // source is not allowed, hence the title "None".
        EXPECT_FALSE(popup->disabled());
        EXPECT_EQ(popup->title().value_or(""), "None");
    }
}

TEST_F(SettingsViewTest, endpointNotificationsOfOneTurnCauseOneRebuild) {
    auto view = makeView();
    turn();
    // Taken after the first turn, so the initial fill is not counted.
    const int before = queries;
    for (int i = 0; i < 5; ++i)
        view->endpointsUpdated();
    EXPECT_EQ(queries, before) << "notifications only mark the view";
    turn();
    EXPECT_EQ(queries, before + 1);
    // A further turn must find nothing left, or a refresh would be posting itself again.
    turn();
    EXPECT_EQ(queries, before + 1);
}

TEST_F(SettingsViewTest, releasedViewHearsNoMoreNotificationsAndLeavesNoRefresh) {
    auto view = makeView();
    view->endpointsUpdated();
    // The notice has posted a refresh that has not run. Destroying the view must take it along.
    // The query would still work, since the fixture lives, so a late run would show in the count.
    const int before = queries;
    view.reset();
    turn();   // the posted refresh went with the view
    EXPECT_EQ(queries, before);
}

TEST_F(SettingsViewTest, stripGeometryWithoutTheLearnGroup) {
    // The flag is global and read when the view is made, so this test relies on no other having
    // left it on.
    ASSERT_FALSE(QRVNRCMidiFeatureLearnToggle);
    auto view = makeView(500);
    EXPECT_EQ(view->sizeHint().height(), 85);
    // The icon ends at 12 + 61 = 73. The popup ends 3 above that, at 70, and the rule starts 12
    // below, at 82, and is 3 high, which gives the 85 of the strip.
    EXPECT_EQ(view->iconView()->geometry(), QRect(10, 12, 61, 61));
    EXPECT_FALSE(view->iconView()->property("pixmap").value<QPixmap>().isNull()) << "iconMIDI is in the library's resources";
    EXPECT_EQ(view->label()->geometry(), QRect(77, 12, 120, 20));
    EXPECT_EQ(view->label()->text(), "MIDI Sources:");
    EXPECT_TRUE(view->label()->font().bold());
    EXPECT_EQ(view->label()->font().pixelSize(), 14);
    const QRect popup = view->popupButton()->geometry();
    EXPECT_EQ(popup.left(), 77);
    // QRect counts its bottom and right as the last pixel inside, so the + 1 gives the edge
    // itself.
    EXPECT_EQ(popup.bottom() + 1, 73 - 3) << "3 above the icon's bottom";
    EXPECT_EQ(popup.right() + 1, 500 - 4) << "4 inside the right edge without a learn group";
    EXPECT_EQ(view->rule()->geometry(), QRect(0, 82, 500, 3)) << "12 below the popup, ending at the bottom";
    EXPECT_EQ(view->learnLabel(), nullptr);
    EXPECT_EQ(view->learnLED(), nullptr);
    EXPECT_EQ(view->learnChoice(), nullptr);

    view->show();   // a hidden widget hears of its new size only when shown
    view->resize(640, 85);
    EXPECT_EQ(view->popupButton()->geometry().right() + 1, 640 - 4);
    EXPECT_EQ(view->rule()->width(), 640);
}

TEST_F(SettingsViewTest, stripGeometryWithTheLearnGroup) {
    QRVNRCMidiFeatureLearnToggle = true;
    auto view = makeView(500);
    // Reset at once, before a check that could end the test early and leave the learn group on for
    // those that follow.
    QRVNRCMidiFeatureLearnToggle = false;
    ASSERT_NE(view->learnChoice(), nullptr);
    const QRect led = view->learnLED()->geometry(), choice = view->learnChoice()->geometry();
    const QRect popup = view->popupButton()->geometry();
    EXPECT_EQ(led.width(), 18);
    // From the right edge inwards: the LED ends at 494 and starts at 476, the choice covers 425 to
    // 475, and the popup ends at 419.
    EXPECT_EQ(led.right() + 1, 500 - 6);
    EXPECT_EQ(choice.width(), 50);
    EXPECT_EQ(choice.right() + 1, led.left() - 1);
    // The heights may differ by an odd number, and integer centres then lie up to one pixel apart.
    EXPECT_NEAR(choice.center().y(), popup.center().y(), 1);
    EXPECT_NEAR(led.center().y(), choice.center().y(), 1);
    EXPECT_EQ(popup.right() + 1, choice.left() - 6);
    // The label spans the choice and the LED together, from 425 to 494, so 69 wide.
    EXPECT_EQ(view->learnLabel()->geometry(), QRect(choice.left(), 12, led.right() + 1 - choice.left(), 20));
    EXPECT_EQ(view->learnLabel()->text(), "Learn:");
    EXPECT_EQ(view->learnLED()->brightness(), 1);
}

TEST_F(SettingsViewTest, labelTakesTheButtonThemesTextColour) {
    auto buttonTheme = QRVNButtonTheme::theme();
    buttonTheme->textColor = QColor(200, 10, 10);
    // The label is made without a parent, so the test has to own it.
    std::unique_ptr<QLabel> label(QRVNRCMidiSettingsViewCreateLabel(buttonTheme, "x"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(200, 10, 10));
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_FALSE(label->autoFillBackground());
}

TEST_F(SettingsViewTest, theSharedButtonThemeIsCopiedNotChanged) {
    auto theme = QRVNRCTheme::theme();
    theme->buttonTheme = QRVNButtonTheme::theme();
    // Both values differ from what the view wants for its popup, so a write to the shared theme
    // would show in the checks below.
    theme->buttonTheme->imagePosition = QRVNImageLeft;
    theme->buttonTheme->contentAlignment = QRVNAlignCenter;
    QRVNRCMidiSettingsView view(QRect(0, 0, 400, 85), theme, query());
    EXPECT_EQ(theme->buttonTheme->imagePosition, QRVNImageLeft);
    EXPECT_EQ(theme->buttonTheme->contentAlignment, QRVNAlignCenter);
    EXPECT_EQ(view.popupButton()->theme()->imagePosition, QRVNImageRight);
    EXPECT_EQ(view.popupButton()->theme()->contentAlignment, QRVNAlignLeft);
}

} // namespace

// The views and turn() both need a running QApplication, so it is created ahead of the tests.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
