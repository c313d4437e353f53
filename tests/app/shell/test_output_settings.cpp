// The "Output Settings" sheet: clamps of the four fields, which renderer calls and log lines a save
// makes, the whole-number check of the fields, the tab order, and a screenshot of the sheet.
#include "app/shell/QRVNIntegerFormatter.h"
#include "app/shell/VexelOutputSettings.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Stands in for the renderer in these tests. Each callback appends the size it is given to its own
// list, so a test can compare the calls with an expected list, their number and order included.
struct Recorder {
    std::vector<QSize> restarts, outputs;
    // Both callbacks capture this, so the Recorder has to outlive the Target and a sheet made from
    // it; the tests declare it first. The two sizes are the current state that a save is compared
    // with.
    VexelOutputSettings::Target target(QSize rendering, QSize output) {
        return {rendering, output, [this](QSize s) { restarts.push_back(s); }, [this](QSize s) { outputs.push_back(s); }};
    }
};

TEST(OutputSettings, fieldsAreClampedToOneTo3840) {
    struct Case {
        const char* text;
        int side;
    };
    // Numbers too long for an int must end at the bound on their side: the positive one would give
    // 1 instead of 3840 if overflow were read as 0. Leading space is skipped, as " 720" shows.
    for (const Case& c : {Case{"", 1}, Case{"0", 1}, Case{"-20", 1}, Case{"1", 1}, Case{"640", 640}, Case{"3840", 3840},
                          Case{"3841", 3840}, Case{"99999999999999999999", 3840}, Case{"-99999999999999999999", 1}, Case{" 720", 720}})
        EXPECT_EQ(VexelOutputSettings::clampedSide(c.text), c.side) << c.text;
}

TEST(OutputSettings, savingChangesOnlyWhatChanged) {
    struct Case {
        const char *w, *h, *ow, *oh;
        std::vector<QSize> restarts, outputs;
        QStringList log;
    };
    // Each row starts from 640 x 480 rendering and 1280 x 720 output. In the third, "5000" and "0"
    // are clamped to 3840 x 1, which differs from 640 x 480 and gives one restart, while the
    // output stays equal and gives no call.
    const std::vector<Case> cases = {
        {"640", "480", "1280", "720", {}, {}, {}},
        {"640", "480", "1280", "800", {}, {QSize(1280, 800)}, {"Changing the output resolution to 1280 x 800"}},
        {"5000", "0", "1280", "720", {QSize(3840, 1)}, {}, {"Changing the rendering resolution to 3840 x 1"}},
        {"800", "600", "", "720", {QSize(800, 600)}, {QSize(1, 720)},
         {"Changing the rendering resolution to 800 x 600", "Changing the output resolution to 1 x 720"}},
    };
    for (const Case& c : cases) {
        // A new Recorder for each row keeps the calls of one row out of the next.
        Recorder r;
        const QStringList log = VexelOutputSettings::apply(r.target(QSize(640, 480), QSize(1280, 720)), c.w, c.h, c.ow, c.oh);
        EXPECT_EQ(r.restarts, c.restarts);
        EXPECT_EQ(r.outputs, c.outputs);
        EXPECT_EQ(log, c.log);
    }
}

TEST(OutputSettings, fieldsTakeOnlyWholeNumbers) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Empty text passes, but a lone space or a lone sign does not. Spaces may stand before the
    // number, not inside it.
    for (const Case& c : {Case{"", true}, Case{"12", true}, Case{"  12", true}, Case{"-3", true}, Case{"+4", true},
                          Case{"-", false}, Case{"a", false}, Case{"12a", false}, Case{"1 2", false}, Case{" ", false},
                          Case{"1.5", false}})
        EXPECT_EQ(QRVNIntegerFormatter::isPartialStringValid(c.text), c.valid) << c.text;

    Recorder r;
    VexelOutputSettings sheet(r.target(QSize(640, 480), QSize(1280, 720)), nullptr);
    QLineEdit* field = sheet.synthWidthField();
    EXPECT_EQ(field->text(), "640");
    // With the cursor behind the last digit the insertion would make "640x"; insert() checks its
    // result as typing does.
    field->setCursorPosition(3);
    field->insert("x");
    EXPECT_EQ(field->text(), "640") << "a letter is refused, the text stays";
    EXPECT_EQ(sheet.outputHeightField()->text(), "720");
    // Tab order: synth width, synth height, output width, output height.
    EXPECT_EQ(sheet.synthWidthField()->nextInFocusChain(), sheet.synthHeightField());
    EXPECT_EQ(sheet.synthHeightField()->nextInFocusChain(), sheet.outputWidthField());
    EXPECT_EQ(sheet.outputWidthField()->nextInFocusChain(), sheet.outputHeightField());
    // The other three fields keep their starting text, so the save must make a single output call,
    // with the old width and the new height.
    sheet.outputHeightField()->setText("1080");
    sheet.save();
    EXPECT_TRUE(r.restarts.empty());
    EXPECT_EQ(r.outputs, std::vector<QSize>{QSize(1280, 1080)});
}

TEST(OutputSettings, sheetScreenshot) {
    Recorder r;
    VexelOutputSettings sheet(r.target(QSize(640, 480), QSize(1280, 720)), nullptr);
    sheet.ensurePolished();
    VexelScreenshots::checkSheet("output_settings", VexelScreenshots::renderSheet({{"Output Settings", &sheet}}),
                                 "tests/app/shell/reference");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the tests build their sheets, so that the screenshot is drawn in this font and
    // not in the desktop's.
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
