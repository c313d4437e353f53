// The MIDI pages as sheets checked against reference/ beside this file: the browse page empty (welcome
// view under the sources header) and with a row in every state; the editor per input type with the range
// row and the duplicate notice; overlays browsed or not, mapped or not.
#include "remote_ui/midi/QRVNRCMidiBrowseView.h"
#include "remote_ui/midi/QRVNRCMidiEditView.h"
#include "remote_ui/midi/QRVNRCMidiOverlayViewCircle.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/midi/QRVNRCMidiTargetView.h"

#include "foundation/views/QRVNLinearLayoutView.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Builds the real widgets on fixed view models, with no MIDI state or presenter behind them, and
// compares rendered sheets with stored images. A test creates its views, forces their layout, lets
// Qt deliver pending events and then renders, so what a view posts for later is done before the
// picture is taken. The widgets have to stay alive until the sheet is rendered, because its rows
// point to them.
const char* kReference = "tests/remote_ui/midi/reference";

// Sets the sheet font and explicit colours, so the pages do not depend on the theme's defaults. A
// change here alters the reference images of both page tests.
std::shared_ptr<QRVNRCTheme> sheetTheme() {
    auto theme = QRVNRCTheme::theme();
    theme->appName = QStringLiteral("Vexel");
    theme->buttonTheme = QRVNButtonTheme::theme();
    theme->buttonTheme->font = VexelScreenshots::sheetFont();
    theme->buttonTheme->textColor = QColor(230, 230, 230);
    theme->buttonTheme->rimColor = QColor(110, 110, 110);
    return theme;
}

// The query captures nothing and builds its model anew on each run, so it stays valid however long
// the header lives. One source is allowed and one is not, to have both in the popup.
QRVNRCMidiSettingsView* sourcesHeader(const std::shared_ptr<QRVNRCTheme>& theme) {
    return new QRVNRCMidiSettingsView(QRect(0, 0, 420, 85), theme, [] {
        QRVNRCMidiFilterViewModel model;
        model.sources = std::vector<QRVNRCMidiFilterSource>{{"Pad Controller", 2, true}, {"Keys", 1, false}};
        return model;
    });
}

// Handling one posted event can post another, such as a refresh after a layout. Several rounds let
// that follow-up work run before rendering.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(MidiScreenshots, browsePageEmptyAndWithEveryRowState) {
    auto theme = sheetTheme();
    QRVNRCMidiBrowseView empty(QRect(0, 0, 420, 300), theme);
    empty.setHeaderView(sourcesHeader(theme));
    settle();

    // The header takes 85 and six rows of 51 take 306; with the 12 and 4 the page is 407 high.
    // Adding a row state means raising the 6.
    QRVNRCMidiBrowseView full(QRect(0, 0, 420, 85 + 12 + 6 * 51 + 4), theme);
    full.setHeaderView(sourcesHeader(theme));
    full.hideWelcomeView();
    struct Row {
        QRVNRCMidiTargetViewModel model;
        int pointer;   // 0 none, 1 pressed, 2 hovered
    };
    const Row rows[] = {
        {{"Plain", "Twist a knob to map", false, false, false}, 0},
        {{"Selected, unmapped", "Twist a knob to map", true, false, false}, 0},
        {{"Mapped", "CC 74, Ch 1", false, true, false}, 0},
        {{"Duplicate", "CC 74, Ch 1", false, true, true}, 0},
        {{"Hovered", "Note C3, Ch 1", false, true, false}, 2},
        {{"Pressed", "", false, false, false}, 1},
    };
    std::vector<QRVNRCMidiTargetView*> views;
    for (const auto& r : rows) {
        auto* view = QRVNSetupView::create<QRVNRCMidiTargetView>(QRect(), theme);
        // A copy of its own for the lambda, so the view's query does not depend on the loop's
        // reference.
        const QRVNRCMidiTargetViewModel model = r.model;
        view->setQueryViewModel([model] { return model; });
        full.addTargetView(view);
        views.push_back(view);
    }
    // The rows were created with an empty rectangle. They need their real geometry before pointer
    // events with positions inside them are sent.
    full.nodeContainer()->layoutIfNeeded();
    settle();
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (rows[i].pointer == 2) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(views[i], &enter);
        } else if (rows[i].pointer == 1) {
            // Sent without a release, so the row is still pressed when the sheet is rendered.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 20), QPointF(5, 20), Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(views[i], &press);
        }
    }
    VexelScreenshots::checkSheet("rc_midi_browse_page",
                                 VexelScreenshots::renderSheet({{"empty, welcome view", &empty}, {"every row state", &full}}),
                                 kReference);
    // Ends the press once the picture is taken. It goes to the last view, so the pressed case must
    // remain last in the table.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 20), QPointF(5, 20), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(views.back(), &release);
}

TEST(MidiScreenshots, editorPerInputTypeWithRangeRowAndDuplicateNotice) {
    auto theme = sheetTheme();
    struct Page {
        const char* label;
        std::uint8_t type;
        bool range, duplicate;
    };
    const Page pages[] = {
        {"unmapped (None)", 0, false, false},
        {"CC with range", 1, true, false},
        {"Note To Gate, duplicate", 2, false, true},
        {"Pitch Bend with range", 3, true, false},
    };
    std::vector<std::unique_ptr<QRVNRCMidiEditView>> views;
    std::vector<VexelScreenshots::Row> rows;
    for (const auto& p : pages) {
        QRVNRCMidiEditViewModel model;
        model.address = 1;
        model.title = "Cutoff Set";
        model.mapped = p.type != 0;
        // One set of values serves the four pages, and the type decides which of them the editor
        // uses.
        model.input = {p.type, 2, 74, 11, 5};
        if (p.range)
            model.transforms.destinationTransform = QRVNRCMidiEditViewModelTransformDest{0.1, 0.9};
        if (p.duplicate)
            model.duplicates = QRVNRCMidiEditViewDuplicatesModel{"Note B5 is also used in 1 other mapping."};
        // The model is captured by value. The controller reference is empty, as nothing is edited
        // here.
        views.push_back(std::make_unique<QRVNRCMidiEditView>(QRect(0, 0, 420, 230), theme, [model] { return model; },
                                                             nullptr, std::weak_ptr<QRVNRCMidiEditControllerDirect>()));
        views.back()->mappingEditView()->layoutIfNeeded();
        // A plain pointer, which stays valid while the vector grows because the views are held by
        // unique_ptr and do not move.
        rows.push_back({p.label, views.back().get()});
    }
    settle();
    VexelScreenshots::checkSheet("rc_midi_editor_pages", VexelScreenshots::renderSheet(rows), kReference);
}

TEST(MidiScreenshots, overlaysBrowsedOrNotMappedOrNot) {
    struct Case {
        const char* label;
        bool circle, selected, mapped;
    };
    const Case cases[] = {
        {"rectangle, unmapped", false, false, false}, {"rectangle, mapped", false, false, true},
        {"rectangle, browsed, mapped", false, true, true}, {"circle, unmapped", true, false, false},
        {"circle, browsed, unmapped", true, true, false}, {"circle, browsed, mapped", true, true, true},
    };
    std::vector<std::unique_ptr<QWidget>> hosts;
    std::vector<VexelScreenshots::Row> rows;
    for (const auto& c : cases) {
        auto host = std::make_unique<QWidget>();
        // The host paints the grey background itself, so overlays that let it show through are
        // drawn on a known colour.
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, QColor(60, 60, 60));
        host->setPalette(palette);
        host->resize(c.circle ? 80 : 140, c.circle ? 90 : 40);
        // The circle derives from the rectangle, so the steps after the branch are written once
        // for both shapes.
        QRVNRCMidiOverlayViewRectangle* overlay = nullptr;
        if (c.circle) {
            auto* circle = QRVNSetupView::create<QRVNRCMidiOverlayViewCircle>();
            circle->setCircleWidth(50);
            circle->setCircleOffset({0, 8});
            overlay = circle;
        } else {
            overlay = QRVNSetupView::create<QRVNRCMidiOverlayViewRectangle>();
            overlay->setBorderRadius(6);
        }
        const QRVNRCMidiOverlayViewModel model{c.selected, c.mapped, c.mapped ? "CC 74" : ""};
        overlay->setViewModelQuery([model] { return model; });
        overlay->setParent(host.get());
        overlay->setGeometry(host->rect());
        // Must follow setParent, because Qt hides a widget when its parent changes. The host owns
        // the overlay from then on.
        overlay->show();
        // Taken before the host is moved into the vector, since the unique_ptr is null afterwards.
        rows.push_back({c.label, host.get()});
        hosts.push_back(std::move(host));
    }
    settle();
    VexelScreenshots::checkSheet("rc_midi_overlays", VexelScreenshots::renderSheet(rows), kReference);
}

} // namespace

// Widgets need a QApplication, so it is created before a test can run and lives until they have
// finished. The font is set here for widgets that take theirs from the application.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
