// The MIDI pages as sheets checked against reference/ beside this file: the browse page empty (welcome
// view under the sources header) and with a row in every state.
#include "remote_ui/midi/QRVNRCMidiBrowseView.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/midi/QRVNRCMidiTargetView.h"

#include "foundation/views/QRVNLinearLayoutView.h"
#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

const char* kReference = "tests/remote_ui/midi/reference";

std::shared_ptr<QRVNRCTheme> sheetTheme() {
    auto theme = QRVNRCTheme::theme();
    theme->appName = QStringLiteral("Vexel");
    theme->buttonTheme = QRVNButtonTheme::theme();
    theme->buttonTheme->font = VexelScreenshots::sheetFont();
    theme->buttonTheme->textColor = QColor(230, 230, 230);
    theme->buttonTheme->rimColor = QColor(110, 110, 110);
    return theme;
}

QRVNRCMidiSettingsView* sourcesHeader(const std::shared_ptr<QRVNRCTheme>& theme) {
    return new QRVNRCMidiSettingsView(QRect(0, 0, 420, 85), theme, [] {
        QRVNRCMidiFilterViewModel model;
        model.sources = std::vector<QRVNRCMidiFilterSource>{{"Pad Controller", 2, true}, {"Keys", 1, false}};
        return model;
    });
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

TEST(MidiScreenshots, browsePageEmptyAndWithEveryRowState) {
    auto theme = sheetTheme();
    QRVNRCMidiBrowseView empty(QRect(0, 0, 420, 300), theme);
    empty.setHeaderView(sourcesHeader(theme));
    settle();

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
        const QRVNRCMidiTargetViewModel model = r.model;
        view->setQueryViewModel([model] { return model; });
        full.addTargetView(view);
        views.push_back(view);
    }
    full.nodeContainer()->layoutIfNeeded();
    settle();
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (rows[i].pointer == 2) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(views[i], &enter);
        } else if (rows[i].pointer == 1) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 20), QPointF(5, 20), Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(views[i], &press);
        }
    }
    VexelScreenshots::checkSheet("rc_midi_browse_page",
                                 VexelScreenshots::renderSheet({{"empty, welcome view", &empty}, {"every row state", &full}}),
                                 kReference);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 20), QPointF(5, 20), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(views.back(), &release);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
