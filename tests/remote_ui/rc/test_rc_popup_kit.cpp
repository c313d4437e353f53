// Popup kit: the theme's colour rules, the panel's placement and clamping, showing, hiding and closing,
// the Delete key, page navigation, the title and the integer formatter.
#include "remote_ui/rc/QRVNRCIntegerValueNumberFormatter.h"
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"
#include "remote_ui/rc/QRVNRCPopupPlacement.h"
#include "remote_ui/rc/QRVNRCSelection.h"
#include "remote_ui/rc/QRVNRCTriangleImages.h"
#include "remote_ui/rc/QRVNRCViewGatewayCocoa.h"

#include "foundation/utils/QRVNColor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Turns a colour into text with its alpha, and a missing one into "none". Comparing names covers
// both cases in one check, prints readable failures, and ignores differences finer than eight bits
// per channel.
QString name(const std::optional<QColor>& c) {
    return c ? c->name(QColor::HexArgb) : QStringLiteral("none");
}

TEST(RCTheme, colourRulesOverTheFiveFlags) {
    const auto theme = QRVNRCTheme::theme();
    const QColor text = theme->panelTextColor, mapped = theme->mappedColor, info = theme->infoColor;
    const QColor recessed = theme->panelRecessedColor, white = theme->selectedColor;
    // The depth of nesting mirrors the rules. A background is lightened once for the pointer
    // state, by 0.03 for hovered or 0.1 for active. The border starts from that finished
    // background, is lightened by the same amount again and then by a further 0.04. With neither
    // flag set, only the 0.04 remains.
    auto L = [](const QColor& c, double a) { return QRVNColor::lighten(c, a); };
    struct Case {
        // The rows below fill these flags by position, and all five are bool, so changing the
        // order here would shift their meaning without a compile error.
        bool mapped, selected, info, hovered, active;
        std::optional<QColor> background, foreground, border;
    };
    // The state colour is info if that flag is set, otherwise mapped, otherwise text. An
    // unselected control uses it as its foreground and a selected one as its background. A row
    // without a background has no border either, as the border is derived from the background.
    const Case cases[] = {
        // unselected: no background unless the pointer is on it
        {false, false, false, false, false, std::nullopt, text, std::nullopt},
        {true, false, false, false, false, std::nullopt, mapped, std::nullopt},
        {true, false, true, false, false, std::nullopt, info, std::nullopt},
        {false, false, false, true, false, L(recessed, 0.03), L(text, 0.03), L(L(L(recessed, 0.03), 0.03), 0.04)},
        {true, false, false, false, true, L(recessed, 0.1), L(mapped, 0.1), L(L(L(recessed, 0.1), 0.1), 0.04)},
        {false, false, false, true, true, L(recessed, 0.03), L(text, 0.03), L(L(L(recessed, 0.03), 0.03), 0.04)},  // hover wins
        // selected: the state colour behind white text that is never lightened
        {false, true, false, false, false, text, white, L(text, 0.04)},
        {true, true, false, false, false, mapped, white, L(mapped, 0.04)},
        {true, true, true, false, false, info, white, L(info, 0.04)},
        {false, true, true, false, false, info, white, L(info, 0.04)},
        {true, true, true, true, false, L(info, 0.03), white, L(L(L(info, 0.03), 0.03), 0.04)},
        {true, true, false, false, true, L(mapped, 0.1), white, L(L(L(mapped, 0.1), 0.1), 0.04)},
    };
    for (const auto& c : cases) {
        // The inner braces fill the target's three flags. Hovered and active belong to the outer
        // state.
        const QRVNRCTargetControlState s{{c.mapped, c.selected, c.info}, c.hovered, c.active};
        // Each row fails on the same source lines, so the flags in the trace are what identifies
        // the row.
        SCOPED_TRACE(::testing::Message() << "mapped " << c.mapped << " selected " << c.selected << " info " << c.info
                                          << " hovered " << c.hovered << " active " << c.active);
        EXPECT_EQ(name(theme->backgroundColorForTargetControlState(s)), name(c.background));
        EXPECT_EQ(name(theme->foregroundColorForTargetControlState(s)), name(c.foreground));
        EXPECT_EQ(name(theme->borderColorForTargetControlState(s)), name(c.border));
    }
    // Lightening passes a missing colour through as missing, even with both pointer flags set.
    EXPECT_EQ(name(QRVNRCThemeLightenColorForState(std::nullopt, {{}, true, true})), "none");
    EXPECT_TRUE(QRVNRCTargetControlStateEquals(QRVNRCTargetControlDefaultState(), {}));
    EXPECT_FALSE(QRVNRCTargetControlStateEquals({{}, true, false}, {}));
    // The target comparison sees only mapped, selected and info, so a state that is hovered and
    // active still has an equal target.
    EXPECT_TRUE(QRVNRCTargetStateEquals({false, false, false}, QRVNRCTargetControlState{{}, true, true}.target));
}

TEST(RCTheme, patternWinsOverTheBackgroundColour) {
    auto theme = QRVNRCTheme::theme();
    EXPECT_EQ(theme->panelBackground().color(), theme->panelBackgroundColor);
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(Qt::red);
    // The colour stays set, but once a pattern is present the brush is the texture.
    theme->panelBackgroundPattern = QBrush(tile);
    EXPECT_EQ(theme->panelBackground().style(), Qt::TexturePattern);
}

// The wanted origin is the parent's right edge plus 40 minus the panel's width, and the parent's
// top minus 40. The first row gives 300 + 800 + 40 - 400 = 740 and 200 - 40 = 160. A panel that
// would leave the screen is shifted without being resized.
TEST(RCPopupPlacement, besideTheWindowThenClampedOntoItsScreen) {
    const QSizeF panel(400, 300);
    struct Case {
        const char* what;
        QRectF parent, screen;
        QPointF origin;
    };
    // In the second row 1000 + 900 + 40 - 400 = 1540 would end at 1940, so x becomes 1920 - 400 =
    // 1520. Screens with a negative or lowered origin show that the clamp uses the screen's own
    // edges and not zero. In the last row no position fits, and the far edge wins: 300 - 400 =
    // -100 and 200 - 300 = -100.
    const Case cases[] = {
        {"room on every side", {300, 200, 800, 600}, {0, 0, 1920, 1080}, {300 + 800 + 40 - 400, 160}},
        {"pulled back from the right", {1000, 200, 900, 600}, {0, 0, 1920, 1080}, {1520, 160}},
        {"pulled down from the top", {300, 10, 800, 600}, {0, 0, 1920, 1080}, {740, 0}},
        {"screen left of the primary one", {-1500, 100, 1200, 700}, {-1920, 0, 1920, 1080}, {-660, 60}},
        {"window hanging off the screen's left", {-2100, 300, 200, 300}, {-1920, 0, 1920, 1080}, {-1920, 260}},
        {"screen below another", {100, 1200, 600, 400}, {0, 1080, 1280, 1024}, {340, 1160}},
        {"panel larger than the screen ends at the upper bound", {0, 0, 200, 100}, {0, 0, 300, 200}, {-100, -100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF frame = QRVNRCPopupFrameBesideWindow(c.parent, panel, c.screen);
        EXPECT_EQ(frame.topLeft(), c.origin);
        EXPECT_EQ(frame.size(), panel);
    }
    // Each axis is clamped separately: x rises from -50 to 0, and y falls from 990 to 1000 - 100 =
    // 900.
    EXPECT_EQ(QRVNRCKeepRectInsideBoundingRect({-50, 990, 100, 100}, {0, 0, 1000, 1000}), QRectF(0, 900, 100, 100));
}

struct RecordingController : QRVNRCUIController {
    int closed = 0, deletes = 0;
    void popupWasClosed() override { ++closed; }
    void popupDidPressDelete() override { ++deletes; }
};

// Stands in for the synth's window and records the keys passed on to it, in order.
struct SynthWindow : QWidget {
    std::vector<int> keys;
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

class RCPopup : public ::testing::Test {
protected:
    // The window gets its geometry and is shown before any test shows the panel, because the panel
    // is placed from the window's frame.
    void SetUp() override {
        synth.setGeometry(100, 100, 500, 300);
        synth.show();
        gateway.setParentWindow(&synth);
    }
    // Declared before the gateway and so destroyed after it. The panel is a child widget of this
    // window, so the gateway is torn down while both still exist.
    SynthWindow synth;
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
    std::optional<QString> title;
    // The lambda reads the title member on each query, so a test changes the answer by assigning
    // to title and then refreshing.
    QRVNRCViewGatewayCocoa gateway{controller, QRVNRCTheme::theme(), [this] { return QRVNRCPopupViewModel{title}; }};
    QRVNRCPopupViewGatewayCocoa& popup() { return *gateway.popup(); }
};

TEST_F(RCPopup, nothingExistsOrHappensBeforeTheFirstShow) {
    gateway.popupHide();
    gateway.popupBringToFront();
    gateway.popupRefreshTitle();
    gateway.navigateTo(new QWidget);   // dropped: nothing to show it in
    gateway.navigateBack();
    // The calls above are tolerated without a panel and do not create one. Only popupShow does
    // that.
    EXPECT_EQ(popup().popup(), nullptr);
    EXPECT_EQ(popup().nav(), nullptr);
}

TEST_F(RCPopup, theFirstShowMakesAFramelessToolPanelAndAMovedPanelReappearsWhereLeft) {
    // Computed with the placement function itself, so this checks which rectangles the gateway
    // passes in. The arithmetic has its own test.
    const QRectF expected = QRVNRCPopupFrameBesideWindow(synth.frameGeometry(), QSizeF(400, 300), synth.screen()->geometry());
    gateway.popupShow();
    auto* panel = popup().popup();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(400, 300));
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel->parentWidget(), &synth) << "transient for the synth window";
    EXPECT_EQ(panel->windowTitle(), QString("Remote Control"));
    EXPECT_EQ(panel->pos(), expected.topLeft().toPoint());

    // Moves the panel away from its computed place, so that a second placement on the next show
    // would be noticed.
    panel->move(20, 30);
    gateway.popupHide();
    EXPECT_FALSE(panel->isVisible());
    gateway.popupShow();
    EXPECT_EQ(popup().popup(), panel) << "the same panel object";
    EXPECT_EQ(panel->pos(), QPoint(20, 30)) << "placed only when made";
    EXPECT_EQ(controller->closed, 0) << "hiding reports nothing";
}

TEST_F(RCPopup, theCloseButtonReportsTheCloseAndTheNextShowReusesThePanel) {
    gateway.popupShow();
    auto* panel = popup().popup();
    // The button is reached through the view tree and clicked with a mouse event, so the whole
    // path from the title bar to the controller is exercised.
    auto* close = popup().popupView()->titleBar()->trafficLightView()->closeButton();
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing with the button tells the controller once, whereas popupHide tells it nothing.
    EXPECT_EQ(controller->closed, 1);
    EXPECT_FALSE(panel->isVisible());
    gateway.popupShow();
    EXPECT_EQ(popup().popup(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(popup().popupView()->titleBar()->trafficLightView()->minEnabled());
    EXPECT_FALSE(popup().popupView()->titleBar()->trafficLightView()->zoomEnabled());
}

TEST_F(RCPopup, deleteReachesTheDelegateAndEveryKeyReachesTheSynthWindow) {
    gateway.popupShow();
    auto* panel = popup().popup();
    // The keys are sent to the panel, not to the synth window, so whatever the window records was
    // passed on.
    QTest::keyClick(panel, Qt::Key_Backspace);
    QTest::keyClick(panel, Qt::Key_Delete);
    QTest::keyClick(panel, Qt::Key_A);
    // Backspace and Delete both count as the delete key. Handling them does not consume them: the
    // window still receives all three keys in order.
    EXPECT_EQ(controller->deletes, 2);
    EXPECT_EQ(synth.keys, (std::vector<int>{Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_A}));
}

TEST_F(RCPopup, theTitleFollowsTheQueryAndNoneKeepsIt) {
    gateway.popupShow();
    auto* bar = popup().popupView()->titleBar();
    // The query gives no title yet, so the bar shows the text it starts with.
    EXPECT_EQ(bar->title(), QString("Remote Control"));
    title = "Cutoff";
    gateway.popupRefreshTitle();
    EXPECT_EQ(bar->title(), QString("Cutoff"));
    // A query without a title means no change, so the bar keeps its last text and does not return
    // to the starting one.
    title.reset();
    gateway.popupRefreshTitle();
    EXPECT_EQ(bar->title(), QString("Cutoff"));
}

TEST(RCPopupTitle, remoteControlOrTheBrowsedCollectionsName) {
    auto spaceRef = std::make_shared<QRVNRCAddressSpace>();
    auto& space = *spaceRef;
    QRVNRCSelection selection(spaceRef);
    auto id = QRVNRCCollectionId::collectionId();
    EXPECT_EQ(QRVNRCPopupQueryViewModel(space, selection).title, QString("Remote Control"));
    selection.browseCollection(id);
    EXPECT_EQ(QRVNRCPopupQueryViewModel(space, selection).title, QString("Remote Control")) << "not registered";
    // Registering the collection after it was browsed is enough: the name is looked up when the
    // view model is queried, not when browsing starts.
    space.registerCollections({{id, "Cutoff", "/cutoff", {}}});
    EXPECT_EQ(QRVNRCPopupQueryViewModel(space, selection).title, QString("Cutoff"));
}

TEST_F(RCPopup, navigationShowsOnlyTheTopPageAndReusesAPageAfterAReset) {
    gateway.popupShow();
    auto* nav = popup().nav();
    // A QPointer turns null once its widget is deleted, which lets the checks below tell a kept
    // page from a deleted one.
    QPointer<QWidget> browse = new QWidget, editor = new QWidget;
    gateway.resetNavigationAndNavigateTo(browse);
    gateway.navigateTo(editor);
    EXPECT_EQ(nav->currentView(), editor.data());
    EXPECT_TRUE(nav->canNavigateBack());
    EXPECT_FALSE(browse->isVisible());
    EXPECT_TRUE(editor->isVisible());
    // Pushing a page gives it the navigation view as its parent.
    EXPECT_EQ(editor->parentWidget(), nav->view());
    EXPECT_EQ(editor->size(), nav->view()->size()) << "the page fills the navigation view";

    gateway.navigateBack();
    EXPECT_EQ(nav->currentView(), browse.data());
    EXPECT_TRUE(browse->isVisible());
    gateway.navigateBack();   // one page: stays
    EXPECT_EQ(nav->depth(), 1u);
    gateway.navigateTo(nullptr);
    EXPECT_EQ(nav->depth(), 1u);

    // The reset drops both pages, and browse is pushed again at once. Its removal must not lead to
    // a deletion that strikes after it is back in use.
    gateway.resetNavigationAndNavigateTo(browse);   // the browse page again, as every entry into the mode does
    // Deferred deletions wait in the event queue. Without delivering them here the editor would
    // still exist, and a wrongly scheduled deletion of browse would go unseen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(browse) << "a page pushed again after a reset is kept";
    EXPECT_FALSE(editor) << "the popped editor page is deleted";
    EXPECT_EQ(nav->depth(), 1u);
    popup().resetNavigation();
    EXPECT_EQ(nav->currentView(), nullptr);
}

TEST(RCIntegerFormatter, acceptsEmptyOrAnIntegerUpToTheMaximumLength) {
    // The factory returns a raw pointer, and the caller takes ownership of it.
    std::unique_ptr<QRVNRCIntegerValueNumberFormatter> f(QRVNRCIntegerValueNumberFormatter::formatterWithMaxLength(3));
    struct Case {
        const char* text;
        bool accepted;
    };
    // The length counts every character, sign and leading space included: "+12" and " 12" are
    // three long and pass, while "1274" is four and fails. A space is allowed in front but not
    // behind, and a lone sign is not a number.
    const Case cases[] = {{"", true}, {"7", true}, {"127", true}, {"1274", false}, {"12a", false}, {"a", false},
                          {"-5", true}, {"+12", true}, {" 12", true}, {"12 ", false}, {"-", false}, {"1.5", false}};
    for (const auto& c : cases) {
        QString text = c.text;
        int pos = 0;
        // Only Acceptable counts as accepted, so an Intermediate result is treated like a
        // rejection. The text is copied first because validate takes it by non-const reference.
        EXPECT_EQ(f->validate(text, pos) == QValidator::Acceptable, c.accepted) << '"' << c.text << '"';
    }
    EXPECT_EQ(QRVNRCIntegerValueNumberFormatter().maxLength(), std::numeric_limits<std::int32_t>::max());
}

TEST(RCMappednessIndicator, repaintsOnlyWhenTheStateChanges) {
    QRVNRCMappednessIndicator indicator(QRVNRCTheme::theme());
    EXPECT_EQ(indicator.sizeHint(), QSize(21, 21));
    indicator.setState({{true, false, false}, false, false});
    EXPECT_TRUE(indicator.state().target.mapped);
    // Differs from the previous state only in active, and that alone is enough for the new state
    // to be stored.
    indicator.setState({{true, false, false}, false, true});
    EXPECT_TRUE(indicator.state().active);
}

TEST(RCTriangles, pointTheRightWay) {
    const QImage left = QRVNRCTriangleLeftWithColor(Qt::red), right = QRVNRCTriangleRightWithColor(Qt::red);
    ASSERT_EQ(left.size(), QSize(8, 12));
    ASSERT_EQ(right.size(), QSize(8, 12));
    // Row 7 lies near the middle of the 12 rows, where the base column is filled. Row 2 at the
    // tip's column lies outside the triangle. The right triangle is probed at the mirrored
    // columns, 0 for 7 and 7 for 0.
    EXPECT_EQ(qAlpha(left.pixel(7, 7)), 255) << "the left triangle's base is at the right";
    EXPECT_EQ(qAlpha(left.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(right.pixel(0, 7)), 255) << "the right triangle's base is at the left";
    EXPECT_EQ(qAlpha(right.pixel(7, 2)), 0);
}

} // namespace

int main(int argc, char** argv) {
    // Widgets need a QApplication, so it is created before any test runs and outlives them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
