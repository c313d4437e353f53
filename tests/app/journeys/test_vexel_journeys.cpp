// A first-time user's journeys through the running program: each starts the built Vexel with a fresh home
// under a real window manager and drives it only through the X server, with the pointer, the keys and the
// window manager's own requests, reading back what the window system shows and what the program wrote.
#include "engine/model/Patch.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "tests/app/journeys/VexelUserSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace {

// Where things are in the synth window (window coordinates), as a user finds them.
const QPoint kCloseLight(13, 12);
const QPoint kPatchMenu(215, 8);
const QPoint kBrowseButton(151, 45);
const QPoint kKnobsButton(230, 45);
const QPoint kSaveButton(359, 45);
const QPoint kRotateKnob(740, 365);
const QRect kRotateKnobArea(712, 337, 56, 56);
const QRect kSaveButtonArea(343, 29, 34, 32);
const QPoint kFilterField(300, 105);
const QRect kFilterArea(16, 92, 622, 26);
const QPoint kFirstPatch(300, 145);
const QRect kFirstPatchArea(10, 125, 780, 42);
const QRect kSecondPatchArea(10, 172, 780, 38);
const QPoint kPatchButton(301, 45);
const QPoint kOscillatorAOut(122, 348);
const QRect kOscillatorAOutArea(100, 326, 44, 44);
const QPoint kEmptyPanelSpot(300, 225);
const QRect kPatchListEdge(8, 130, 6, 300);
const QPoint kNeutralSpot(600, 75);
constexpr int kSidePanelWidth = 30;

using Window = VexelUserSession::Window;

class VexelJourney : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(VexelUserSession::startWindowManager()) << "openbox did not start"; }

    // The user's own patches in the library the program wrote (the factory presets left out), read after it ended.
    std::size_t storedPatches() const {
        auto db = HZXDatabase::databaseWithURL(user.homePath(QStringLiteral("data/com.Quorvane.Vexel/Vexel.storedata")));
        std::size_t patches = 0;
        if (db && db->isOpen())
            db->read([&](HZXDatabaseTransaction& t) {
                for (const std::string& key : t.allKeys(kHZXCollectionPatches)) {
                    const auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches);
                    if (patch && !patch->presetPackID()) ++patches;
                }
            });
        return patches;
    }

    // Ends the program as the desktop's session end does, and waits for it.
    void endProgram() {
        ::kill(pid_t(user.program()->processId()), SIGTERM);
        ASSERT_TRUE(user.waitForExit(user.program())) << "the program did not end after SIGTERM";
    }

    // The alerts and dialogs of the process now: what it manages besides the synth window and its side panels.
    std::vector<Window> dialogs(QProcess* process) const {
        std::vector<Window> found;
        for (Window w : user.managedWindows(process))
            if (w != user.synthWindow() && user.frame(w).width() != kSidePanelWidth) found.push_back(w);
        return found;
    }

    // Saves the working patch with the toolbar's save button under the name asked for: the library then holds
    // one patch, shown first in the browse list.
    void saveWorkingPatch() {
        user.click(kBrowseButton);
        const QImage empty = user.settledGrab(kFirstPatchArea);
        user.click(kSaveButton);
        ASSERT_TRUE(user.waitUntil([&] { return !dialogs(user.program()).empty(); })) << "no name is asked for";
        user.type(QStringLiteral("journey"));
        user.key(XK_Return);
        ASSERT_TRUE(user.waitUntil([&] { return dialogs(user.program()).empty(); })) << "the name sheet did not close";
        ASSERT_TRUE(user.waitForChange(kFirstPatchArea, empty)) << "the saved patch is not in the browse list";
    }

    // Switches panels with the toolbar: a click on the panel's button, again when a busy program let the first go
    // by, until the region shows something else; the region once the panel has drawn. The pointer stays on the
    // button until the panel shows: a busy program can take in a release late, at wherever the pointer went
    // after it (seen with Qt 6.4 on X11), and a release away from the button is no click.
    QImage showPanel(QPoint button, const QRect& region) {
        const QImage before = user.grabInWindow(region);
        bool shown = false;
        for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
            user.click(button);
            shown = user.waitForChange(region, before, std::chrono::seconds(10));
            user.moveTo(kNeutralSpot);
        }
        EXPECT_TRUE(shown) << "the panel did not show";
        return user.settledGrab(region);
    }

    // Types into the browse page's filter field as a user does: a click, the focus shown, the text shown.
    bool typeInTheFilter(const QString& text) {
        const QImage empty = user.settledGrab(kFilterArea);
        user.click(kFilterField);
        if (!user.waitForChange(kFilterArea, empty)) {
            ADD_FAILURE() << "the filter field does not show the focus";
            return false;
        }
        const QImage focused = user.settledGrab(kFilterArea);
        user.type(text);
        if (!user.waitForChange(kFilterArea, focused)) {
            ADD_FAILURE() << "the filter field does not show what was typed";
            return false;
        }
        return true;
    }

    // Exports the first patch of the browse list through its context menu; the archive written.
    QString exportFirstPatch(const QString& desktop) {
        user.click(kBrowseButton);
        // The factory presets are listed too: the filter narrows the list to the patch saved as "journey", so
        // the first row is that patch (a preset's menu has no Rename) once the second row is empty.
        EXPECT_TRUE(typeInTheFilter(QStringLiteral("journey")));
        const auto plain = [](const QImage& image) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != image.pixel(0, 0)) return false;
            return !image.isNull();
        };
        const bool alone = user.waitUntil([&] { return plain(user.grabInWindow(kSecondPatchArea)); });
        if (!alone) VexelUserSession::keep(user.grabInWindow(QRect(0, 0, 1170, 609)), QStringLiteral("filtered_list"));
        EXPECT_TRUE(alone) << "the filter does not leave the saved patch alone in the list";
        user.click(kFirstPatch);
        user.click(kFirstPatch, 3);
        EXPECT_TRUE(user.waitUntil([&] { return !user.popups(user.program()).empty(); })) << "no context menu";
        for (int i = 0; i < 3; ++i) user.key(XK_Down);  // Duplicate, Rename, Export
        user.key(XK_Return);
        QString archive;
        user.waitUntil([&] {
            const QStringList found = QDir(user.homePath(desktop)).entryList({QStringLiteral("*.zip")}, QDir::Files);
            if (!found.isEmpty()) archive = QDir(user.homePath(desktop)).filePath(found.first());
            return !archive.isEmpty();
        });
        return archive;
    }

    // Starts the program with a desktop folder, saves the working patch and exports it; the archive written.
    QString launchAndExportASavedPatch() {
        user.setDesktopFolder(QStringLiteral("Desktop"));
        QDir(user.home()).mkpath(QStringLiteral("Desktop"));
        if (!user.launchToSynthWindow()) {
            ADD_FAILURE() << "the synth window did not open";
            return {};
        }
        saveWorkingPatch();
        return exportFirstPatch(QStringLiteral("Desktop"));
    }

    VexelUserSession user;
};

// 1. The close light ends the program, the rack saved, and the next launch opens the window again.
TEST_F(VexelJourney, closeLightEndsTheProgram) {
    ASSERT_TRUE(user.launchToSynthWindow());
    user.click(kCloseLight);
    ASSERT_TRUE(user.waitForExit(user.program())) << "the program runs on with no window after its close light";
    EXPECT_EQ(user.program()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(user.program()->exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(user.homePath(QStringLiteral("data/com.Quorvane.Vexel/Vexel.storedata"))));
    EXPECT_TRUE(user.launchToSynthWindow()) << "the next launch does not open the synth window";
}

// 2. The title bar follows the working patch: its first save names it there, and so does a duplicate.
TEST_F(VexelJourney, titleFollowsTheWorkingPatch) {
    ASSERT_TRUE(user.launchToSynthWindow());
    EXPECT_EQ(user.title(user.synthWindow()), QStringLiteral("Vexel"));
    saveWorkingPatch();
    EXPECT_TRUE(user.waitUntil([&] { return user.title(user.synthWindow()) == QLatin1String("Vexel - journey"); }))
        << "the title reads \"" << user.title(user.synthWindow()).toStdString() << "\" after the first save";
    const QString saved = user.title(user.synthWindow());
    user.key(XK_s, {XK_Control_L, XK_Shift_L});  // File > Duplicate
    EXPECT_TRUE(user.waitUntil([&] { return user.title(user.synthWindow()) != saved; }))
        << "the title still reads \"" << saved.toStdString() << "\" after Duplicate";
}

// 3. "Patch > Save Video Sources With Patch" turns the setting on, kept with the working patch, and off again.
TEST_F(VexelJourney, saveVideoSourcesItemToggles) {
    ASSERT_TRUE(user.launchToSynthWindow());
    const auto openPatchMenu = [&] {
        user.click(kPatchMenu);
        std::optional<Window> menu;
        EXPECT_TRUE(user.waitUntil([&] {
            const auto shown = user.popups(user.program());
            if (!shown.empty()) menu = shown.front();
            return menu.has_value();
        })) << "the Patch menu did not open";
        return menu;
    };
    // A click on the last item, the setting, half-way up its row.
    const auto chooseLastItem = [&](Window menu) {
        const QRect frame = user.frame(menu);
        user.click(QPoint(frame.center().x(), frame.bottom() - 11) - user.synthFrame().topLeft());
        ASSERT_TRUE(user.waitUntil([&] { return user.popups(user.program()).empty(); })) << "the menu did not close";
    };
    // The check box of the last item, "Save Video Sources With Patch", at the menu's bottom left.
    // Ticked: the box holds a mark standing out from its background, whatever the row's state or palette
    // (a window not yet active draws its menus in the inactive colours).
    const auto ticked = [](const QImage& menu) {
        const QImage box = menu.copy(QRect(0, menu.height() - 24, 24, 24));
        const QRgb background = box.pixel(0, 0);
        int mark = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                const QRgb p = box.pixel(x, y);
                if (std::max({std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                              std::abs(qBlue(p) - qBlue(background))}) > 60)
                    ++mark;
            }
        return mark >= 8;
    };
    // What is where the menu opens while it is closed (the window left of the moving preview).
    const QRect beside(0, 0, 800, 609);
    const QImage window = user.settledGrab(beside);
    auto menu = openPatchMenu();
    ASSERT_TRUE(menu);
    const QRect menuFrame = user.frame(*menu);
    ASSERT_TRUE(beside.translated(user.synthFrame().topLeft()).contains(menuFrame));
    const QImage closed = window.copy(menuFrame.translated(-user.synthFrame().topLeft()));
    user.key(XK_Escape);
    ASSERT_TRUE(user.waitUntil([&] { return user.popups(user.program()).empty(); }));
    // Opens the menu and waits until it is drawn: two looks alike, unlike the place closed.
    const auto drawnMenu = [&](const std::function<bool(const QImage&)>& wanted) {
        menu = openPatchMenu();
        QImage last;
        QImage shown;
        const bool drawn = menu && user.waitUntil([&] {
            shown = user.grab(menuFrame);
            const bool settled = shown == last && shown != closed;
            last = shown;
            return settled && wanted(shown);
        }, std::chrono::seconds(30));
        if (!drawn) ADD_FAILURE() << "the menu as shown: " << VexelUserSession::keep(shown, QStringLiteral("save_video_sources_menu")).toStdString();
        return drawn ? shown : QImage();
    };
    const QImage unchecked = drawnMenu([](const QImage&) { return true; });
    ASSERT_FALSE(unchecked.isNull()) << "the Patch menu is not drawn";
    ASSERT_FALSE(ticked(unchecked)) << "the setting is on before it was chosen";
    chooseLastItem(*menu);
    const QImage checked =
        drawnMenu([&](const QImage& shown) { return ticked(shown); });
    ASSERT_FALSE(checked.isNull()) << "choosing the item does not check it";
    user.key(XK_Escape);

    // The setting is the working patch's: it is still on in the next run.
    endProgram();
    ASSERT_TRUE(user.launchToSynthWindow());
    EXPECT_FALSE(drawnMenu([&](const QImage& shown) { return ticked(shown); }).isNull())
        << "the setting chosen was not kept";
    chooseLastItem(*menu);
    EXPECT_FALSE(drawnMenu([&](const QImage& shown) { return !ticked(shown); }).isNull())
        << "choosing it again does not clear it";
    user.key(XK_Escape);
}

// 4. After a press on a jack, hover still works: the toolbar's save button brightens under the pointer.
TEST_F(VexelJourney, hoverWorksAfterAJackIsPressed) {
    ASSERT_TRUE(user.launchToSynthWindow());
    user.moveTo(kNeutralSpot);
    const QImage plain = user.settledGrab(kSaveButtonArea);
    user.moveTo(kSaveButton);
    ASSERT_TRUE(user.waitForChange(kSaveButtonArea, plain)) << "the save button does not brighten under the pointer";
    user.moveTo(kNeutralSpot);
    ASSERT_TRUE(user.waitUntil([&] { return user.grabInWindow(kSaveButtonArea) == plain; }));

    showPanel(kPatchButton, kOscillatorAOutArea);
    user.drag(kOscillatorAOut, kEmptyPanelSpot);  // a cable pulled out and dropped on nothing
    user.moveTo(kSaveButton);
    const bool brightened = user.waitForChange(kSaveButtonArea, plain, std::chrono::seconds(30));
    if (!brightened) VexelUserSession::keep(user.grabInWindow(QRect(0, 0, 1170, 609)), QStringLiteral("hover_after_jack"));
    EXPECT_TRUE(brightened) << "hover is dead after a press on a jack";
}

// 5. Backspace on a patch selected in the browser asks to delete it, as Delete does.
TEST_F(VexelJourney, backspaceAsksToDeleteTheSelectedPatch) {
    ASSERT_TRUE(user.launchToSynthWindow());
    saveWorkingPatch();
    // The list takes the keys once it shows its focus ring.
    const QImage unfocused = user.settledGrab(kPatchListEdge);
    user.click(kFirstPatch);
    ASSERT_TRUE(user.waitForChange(kPatchListEdge, unfocused)) << "the patch list does not take the focus";
    ASSERT_TRUE(dialogs(user.program()).empty());
    user.key(XK_BackSpace);
    EXPECT_TRUE(user.waitUntil([&] { return !dialogs(user.program()).empty(); }, std::chrono::seconds(30)))
        << "Backspace on the selected patch asks nothing";
}

// 6. Ctrl+Z undoes a rack edit after the browse filter was typed in and the browse panel left.
TEST_F(VexelJourney, undoReachesTheRackAfterTheBrowseFilter) {
    ASSERT_TRUE(user.launchToSynthWindow());
    user.click(kBrowseButton);
    ASSERT_TRUE(typeInTheFilter(QStringLiteral("zz")));
    const QImage knob = showPanel(kKnobsButton, kRotateKnobArea);
    user.drag(kRotateKnob, kRotateKnob - QPoint(0, 60));
    ASSERT_TRUE(user.waitForChange(kRotateKnobArea, knob)) << "the knob did not turn";
    // The turn becomes undoable once the program has taken in the release; a user who sees nothing happen
    // presses Ctrl+Z again (there is nothing else to undo).
    bool undone = false;
    for (int attempt = 0; attempt < 10 && !undone; ++attempt) {
        user.key(XK_z, {XK_Control_L});
        undone = user.waitUntil([&] { return user.grabInWindow(kRotateKnobArea) == knob; }, std::chrono::seconds(5));
    }
    if (!undone) VexelUserSession::keep(user.grabInWindow(QRect(0, 0, 1170, 609)), QStringLiteral("undo_after_filter"));
    EXPECT_TRUE(undone) << "Ctrl+Z did not undo the knob turn";
}

// 7. Export and still frames go to the desktop folder the user's session names, made when missing, and
// nothing is said when they succeed.
TEST_F(VexelJourney, exportAndStillFramesReachTheDesktopFolder) {
    user.setDesktopFolder(QStringLiteral("Bureau"));
    ASSERT_TRUE(user.launchToSynthWindow());
    saveWorkingPatch();
    const QString archive = exportFirstPatch(QStringLiteral("Bureau"));
    EXPECT_FALSE(archive.isEmpty()) << "no archive in the desktop folder";
    EXPECT_TRUE(dialogs(user.program()).empty()) << "an alert showed for an export that worked";
    user.key(XK_Escape);

    user.key(XK_c, {XK_Control_L, XK_Shift_L});  // Patch > Capture Still Frame
    EXPECT_TRUE(user.waitUntil([&] {
        return !QDir(user.homePath(QStringLiteral("Bureau"))).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty();
    })) << "no still frame in the desktop folder";
    EXPECT_TRUE(dialogs(user.program()).empty()) << "an alert showed for a still frame that was saved";
}

// 8. The archive an export wrote opens again: named on the command line, its patch joins the library.
TEST_F(VexelJourney, anExportedArchiveImportsBack) {
    const QString archive = launchAndExportASavedPatch();
    ASSERT_FALSE(archive.isEmpty());
    endProgram();
    ASSERT_EQ(storedPatches(), 1u);

    ASSERT_TRUE(user.launchToSynthWindow({archive}));
    ASSERT_TRUE(user.waitUntil([&] { return !dialogs(user.program()).empty(); })) << "nothing said about the import";
    endProgram();
    EXPECT_EQ(storedPatches(), 2u) << "the exported archive was not imported";
}

// 9. Opening a file while the program runs hands it to the running one: the second copy ends at once, and
// the running one imports it.
TEST_F(VexelJourney, aSecondLaunchHandsItsFileToTheRunningOne) {
    const QString archive = launchAndExportASavedPatch();
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_TRUE(dialogs(user.program()).empty());

    QProcess* second = user.launch({archive});
    ASSERT_TRUE(user.waitForExit(second)) << "the second copy runs on (\"already running\")";
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(user.waitUntil([&] { return !dialogs(user.program()).empty(); }))
        << "the running copy says nothing about the file";
    endProgram();
    EXPECT_EQ(storedPatches(), 2u) << "the running copy did not import the file handed over";
}

// 10. The window has one size: the window manager offers no maximise, and a pager's request changes nothing.
TEST_F(VexelJourney, theFixedSizeWindowCannotBeMaximised) {
    ASSERT_TRUE(user.launchToSynthWindow());
    const QRect before = user.synthFrame();
    for (const QString& action : user.allowedActions(user.synthWindow()))
        EXPECT_FALSE(action.startsWith(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << action.toStdString() << " is offered";
    user.requestMaximise(user.synthWindow());
    ASSERT_TRUE(user.syncWithWindowManager(user.synthWindow()));
    EXPECT_EQ(user.synthFrame(), before);
    for (const QString& state : user.netWmState(user.synthWindow()))
        EXPECT_FALSE(state.startsWith(QStringLiteral("_NET_WM_STATE_MAXIMIZED"))) << state.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
