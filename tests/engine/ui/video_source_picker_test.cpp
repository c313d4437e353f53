// The video source pickers over the real presenter: list, check mark and tool tip (and the titled picker's
// title) in step as sources come and go, the menu popped up by a real press, and an item chosen with a real
// click firing the action once while the presenter's own selections fire nothing.
#include "engine/render/video_in/HZXVideoIOReference.h"
#include "engine/render/video_in/HZXVideoInputStatePresenter.h"
#include "engine/ui/HZXVideoSourcePicker.h"
#include "engine/ui/HZXVideoSourcePickerIconOnly.h"
#include "tests/engine/ui/UITestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs a picker and its presenter together in a real window and compares the menu's titles and
// check marks, the selected index, the tool tip and the title after each change. Sources go in
// through the presenter, which updates the picker; a choice goes the other way, from the menu
// through the selection handler back to the presenter. Mouse events are sent straight to the
// widgets, and waits are done by processing events until a condition holds or ten seconds have
// passed. The last test uses the icon-only picker without a presenter.
bool waitFor(const std::function<bool()>& condition, int deadlineMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadlineMs) return false;
        // The handlers a condition waits for run in here, on this thread. The 20 ms limit brings
        // the deadline check round again even when events keep coming.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The id is derived from the name, so a second call with the same name describes the same source;
// the tests remove and select sources this way without keeping the first object.
HZXVideoIOReference source(const QString& name) { return HZXVideoIOReference(name + "-id", name, 1); }

std::vector<bool> checks(HZXVideoSourcePickerIconOnly& picker) {
    std::vector<bool> on;
    for (QAction* item : picker.popupMenu()->actions()) on.push_back(item->isChecked());
    return on;
}
QStringList titles(HZXVideoSourcePickerIconOnly& picker) {
    QStringList t;
    for (QAction* item : picker.popupMenu()->actions()) t << item->text();
    return t;
}

class SourcePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_test::registerApplicationColours();
        window.resize(300, 200);
        // The window deletes the picker as its child, so the shared pointer gets a deleter that
        // does nothing; a normal one would delete the widget twice.
        picker = std::shared_ptr<HZXVideoSourcePicker>(QRVNSetupView::create<HZXVideoSourcePicker>(), [](auto*) {});
        picker->setParent(&window);
        picker->setGeometry(10, 10, 120, 24);
        window.show();
        presenter = std::make_unique<HZXVideoInputStatePresenter>(picker);
        picker->setAction("clicked");
    }
    // Members are destroyed in reverse order: the presenter goes first, while the picker and the
    // window still exist.
    QWidget window;
    std::shared_ptr<HZXVideoSourcePicker> picker;  // owned by the window
    std::unique_ptr<HZXVideoInputStatePresenter> presenter;
};

TEST_F(SourcePickerTest, startsEmptyWithNoToolTipOrTitle) {
    EXPECT_TRUE(picker->popupMenu()->actions().isEmpty());
    // Index 0 is also reported for an empty list, so it does not prove that there is an item.
    EXPECT_EQ(picker->indexOfSelectedItem(), 0);
    EXPECT_EQ(picker->toolTip(), "");
    // The fallback "x" tells a title that is set but empty from one that is not set at all; the
    // latter would fail here.
    EXPECT_EQ(picker->title().value_or("x"), "");
}

TEST_F(SourcePickerTest, listCheckMarkAndToolTipStayInStepAsSourcesComeAndGo) {
    for (const char* name : {"A", "B", "C"}) presenter->add(source(name));
    presenter->selectInput(source("C"));
    struct Step {
        std::function<void()> change;
        QStringList titles;
        std::vector<bool> checks;
        int selected;
        QString shown;
    };
    // The steps build on each other, so each row describes the state after all changes so far.
    // Removing A moves C from index 2 to 1 without changing what is shown, while removing C itself
    // hands the choice to B at index 0.
    const std::vector<Step> steps = {
        {[] {}, {"A", "B", "C"}, {false, false, true}, 2, "C"},
        {[&] { presenter->remove(source("A")); }, {"B", "C"}, {false, true}, 1, "C"},   // C stays chosen
        {[&] { presenter->add(source("D")); }, {"B", "C", "D"}, {false, true, false}, 1, "C"},
        {[&] { presenter->remove(source("C")); }, {"B", "D"}, {true, false}, 0, "B"},   // the first takes over
        {[&] { presenter->remove(source("B")); presenter->remove(source("D")); }, {}, {}, 0, ""},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        EXPECT_EQ(titles(*picker), steps[i].titles) << "step " << i;
        EXPECT_EQ(checks(*picker), steps[i].checks) << "step " << i;
        EXPECT_EQ(picker->indexOfSelectedItem(), steps[i].selected) << "step " << i;
        EXPECT_EQ(picker->toolTip(), steps[i].shown) << "step " << i;
        EXPECT_EQ(picker->title().value_or("x"), steps[i].shown) << "step " << i;
    }
}

TEST_F(SourcePickerTest, indexPastTheEndShowsNothing) {
    presenter->add(source("A"));
    // Goes to the picker directly, past the presenter, with an index beyond the single item:
    // nothing is checked and both texts become empty.
    picker->selectItemAtIndex(3);
    EXPECT_EQ(picker->toolTip(), "");
    EXPECT_EQ(picker->title().value_or("x"), "");
    EXPECT_EQ(checks(*picker), std::vector<bool>{false});
}

TEST_F(SourcePickerTest, aPressPopsTheMenuUpAndAChosenItemFiresTheActionOnce) {
    int handled = 0;
    presenter->add(source("A"));
    presenter->add(source("B"));
    // Counts the call and then lets the presenter take over the choice, so a selection the
    // presenter makes in reply would be counted too if it fired the action.
    picker->setSelectionHandler([&] {
        ++handled;
        presenter->handleSelectionFromView();
    });
    presenter->selectInput(source("A"));
    EXPECT_EQ(handled, 0) << "the presenter's own selection fires nothing";

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 12), picker->mapToGlobal(QPointF(20, 12)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker.get(), &press);
    QMenu* menu = picker->popupMenu();
    // The menu need not be visible when the press returns. It has to be before the item's position
    // is asked for below.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 12), picker->mapToGlobal(QPointF(20, 12)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picker.get(), &release);
    EXPECT_TRUE(menu->isVisible()) << "the button's own click handling does not run";

    // Index 1 is B, while A is the current choice, so the click makes a real change. The rectangle
    // is in the menu's own coordinates.
    const QPoint at = menu->actionGeometry(menu->actions().at(1)).center();
    // The pointer moves onto the item before pressing, as a real one would.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), menu->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(menu, &move);
    QMouseEvent itemPress(QEvent::MouseButtonPress, QPointF(at), menu->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &itemPress);
    QMouseEvent itemRelease(QEvent::MouseButtonRelease, QPointF(at), menu->mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &itemRelease);
    // Waits for the first call only; the exact count is checked afterwards, so a second call made
    // by then shows up as a failure.
    ASSERT_TRUE(waitFor([&] { return handled > 0; }));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(picker->indexOfSelectedItem(), 1);
    EXPECT_EQ(presenter->selectedIndex(), 1u);
    EXPECT_EQ(checks(*picker), (std::vector<bool>{false, true}));
    EXPECT_EQ(picker->toolTip(), "B");
}

TEST(IconOnlySourcePicker, keepsItsTitleEmptyAndShowsTheSourceAsToolTip) {
    auto* picker = QRVNSetupView::create<HZXVideoSourcePickerIconOnly>();
    picker->addItemWithTitle("Camera");
    // The first item added is shown at once, without an explicit selection.
    EXPECT_EQ(picker->toolTip(), "Camera");
    // A title that is not set and one that is empty are both accepted; just a title with text
    // fails.
    EXPECT_FALSE(picker->title().has_value() && !picker->title()->isEmpty());
    // This picker has no parent that would delete it.
    delete picker;
}

}  // namespace
