// The MIDI browse page: the welcome view and its sentence, where the list, welcome view and border sit with
// and without a header, clicks passing the border, the rows' states, colours, triangles and clicks, and
// the pull of a row's view model once per event-loop turn.
#include "remote_ui/midi/QRVNRCMidiBrowseBorderView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseView.h"
#include "remote_ui/midi/QRVNRCMidiBrowseWelcomeView.h"
#include "remote_ui/midi/QRVNRCMidiSettingsView.h"
#include "remote_ui/midi/QRVNRCMidiTargetView.h"
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"

#include "foundation/utils/QRVNColor.h"
#include "foundation/views/QRVNLinearLayoutView.h"
#include "foundation/views/QRVNScrollView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void turn() { QCoreApplication::processEvents(); }
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QRVNRCMidiSettingsView* header() {
    return new QRVNRCMidiSettingsView(QRect(0, 0, 400, 85), QRVNRCTheme::theme(), [] { return QRVNRCMidiFilterViewModel{}; });
}

TEST(MidiBrowseWelcome, sentenceNamesTheApplicationOnlyWhenThereIsOne) {
    struct Case {
        std::optional<QString> appName;
        const char* sentence;
    };
    const Case cases[] = {
        {QStringLiteral("Vexel"), "Click a knob or button in Vexel to map it to a MIDI note or controller."},
        {std::nullopt, "Click a knob or button to map it to a MIDI note or controller."},
        {QString(), "Click a knob or button to map it to a MIDI note or controller."},
    };
    for (const auto& c : cases) {
        auto theme = QRVNRCTheme::theme();
        theme->appName = c.appName;
        QRVNRCMidiBrowseWelcomeView welcome(QRect(0, 0, 400, 300), theme);
        EXPECT_EQ(welcome.subtitle()->text(), c.sentence);
        EXPECT_EQ(welcome.title()->text(), "MIDI Learn");
        EXPECT_TRUE(welcome.title()->font().bold());
        EXPECT_TRUE(welcome.subtitle()->wordWrap());
        EXPECT_EQ(welcome.containerView()->geometry(), QRect(70, 125, 260, 50)) << "260 by 50, centred";
    }
}

TEST(MidiBrowsePage, aNewPageShowsTheWelcomeViewAndHidesTheList) {
    auto theme = QRVNRCTheme::theme();
    theme->appName = QStringLiteral("Vexel");
    QRVNRCMidiBrowseView page(QRect(0, 0, 400, 500), theme);
    EXPECT_FALSE(page.welcomeView()->isHidden());
    EXPECT_TRUE(page.scrollView()->isHidden());
    EXPECT_TRUE(page.welcomeView()->subtitle()->text().contains(" in Vexel "));
    page.hideWelcomeView();
    EXPECT_TRUE(page.welcomeView()->isHidden());
    EXPECT_FALSE(page.scrollView()->isHidden());
    EXPECT_EQ(page.scrollView()->scrollerColor(), QRVNColor::transparentize(theme->selectedColor, 0.2));
    EXPECT_EQ(page.nodeContainer()->padding().left, 4);
    EXPECT_EQ(page.nodeContainer()->padding().top, 2);
}

TEST(MidiBrowsePage, contentInsetsWithAndWithoutAHeader) {
    QRVNRCMidiBrowseView page(QRect(0, 0, 400, 500), QRVNRCTheme::theme());
    page.show();
    EXPECT_EQ(page.scrollView()->geometry(), QRect(6, 6, 388, 488));
    EXPECT_EQ(page.welcomeView()->geometry(), QRect(6, 6, 388, 488));
    EXPECT_EQ(page.borderView()->geometry(), QRect(0, 0, 400, 500));

    QPointer<QWidget> first = header();
    page.setHeaderView(first);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 400, 85)) << "pinned to the top, left and right";
    EXPECT_EQ(page.scrollView()->geometry(), QRect(6, 91, 388, 403));
    EXPECT_EQ(page.welcomeView()->geometry(), QRect(6, 91, 388, 403));
    EXPECT_EQ(page.borderView()->geometry(), QRect(0, 85, 400, 415));

    QPointer<QWidget> second = header();
    page.setHeaderView(second);
    EXPECT_EQ(page.headerView(), second.data());
    ASSERT_TRUE(first);
    EXPECT_NE(first->parentWidget(), &page) << "the first header left the page";
    flushDeletes();
    EXPECT_FALSE(first) << "and was freed";
    EXPECT_EQ(page.borderView()->geometry(), QRect(0, 85, 400, 415));

    page.resize(500, 600);
    EXPECT_EQ(second->geometry(), QRect(0, 0, 500, 85));
    EXPECT_EQ(page.scrollView()->geometry(), QRect(6, 91, 488, 503));
}

struct RowFixture : ::testing::Test {
    std::shared_ptr<QRVNRCTheme> theme = QRVNRCTheme::theme();
    QRVNRCMidiTargetViewModel model{"Cutoff Set", "", false, false, false};
    int queries = 0;
    QRVNRCMidiTargetViewModelQuery query() {
        return [this] {
            ++queries;
            return model;
        };
    }
    QRVNRCMidiTargetView* row(QWidget* parent = nullptr) {
        auto* r = QRVNSetupView::create<QRVNRCMidiTargetView>(QRect(0, 0, 380, 51), theme, parent);
        r->setQueryViewModel(query());
        return r;
    }
    static QColor textColor(const QLabel* field) { return field->palette().color(QPalette::WindowText); }
};

TEST_F(RowFixture, clicksOnTheBorderReachTheRowBeneath) {
    QRVNRCMidiBrowseView page(QRect(0, 0, 400, 300), theme);
    int clicks = 0;
    auto* r = row();
    r->setClickHandler([&] { ++clicks; });
    page.addTargetView(r);
    page.hideWelcomeView();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.nodeContainer()->layoutIfNeeded();
    // Near the top-left, inside the border's frame and over the first row.
    const QPoint point = r->mapTo(&page, QPoint(20, 10));
    EXPECT_TRUE(page.borderView()->geometry().contains(point));
    EXPECT_EQ(page.childAt(point)->window(), &page);
    EXPECT_NE(page.childAt(point), page.borderView());
    QTest::mouseClick(page.windowHandle(), Qt::LeftButton, {}, point);
    EXPECT_EQ(clicks, 1);
}

TEST_F(RowFixture, rowStatesAsOneTable) {
    struct Case {
        const char* what;
        QRVNRCMidiTargetViewModel model;
        int buttonState;   // 0 normal, 1 pressed, 2 hovered
        bool subtitleShown, italic, triangle;
    };
    const Case cases[] = {
        {"plain", {"Cutoff Set", "Twist a knob to map", false, false, false}, 0, false, true, false},
        {"selected, unmapped", {"Cutoff Set", "Twist a knob to map", true, false, false}, 0, true, true, true},
        {"mapped", {"Cutoff Set", "CC 74 Ch 1", false, true, false}, 0, true, false, false},
        {"selected, mapped", {"Cutoff Set", "CC 74 Ch 1", true, true, false}, 0, true, false, true},
        {"duplicate", {"Cutoff Set", "CC 74 Ch 1", false, true, true}, 0, true, false, false},
        {"hovered", {"Cutoff Set", "CC 74 Ch 1", false, true, false}, 2, true, false, false},
        {"pressed", {"Cutoff Set", "", false, false, false}, 1, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model = c.model;
        std::unique_ptr<QRVNRCMidiTargetView> r(row());   // not shown: the pointer of earlier tests stays out
        turn();
        if (c.buttonState == 2) {
            QApplication::setActiveWindow(r.get());  // hover looks only in the active window
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(r.get(), &enter);
        } else if (c.buttonState == 1) {
            QTest::mousePress(r.get(), Qt::LeftButton, {}, QPoint(10, 20));
        }
        EXPECT_EQ(r->state(), c.buttonState);
        const QRVNRCTargetControlState expected{{c.model.mapped, c.model.selected, c.model.info}, c.buttonState == 2,
                                                c.buttonState == 1};
        EXPECT_TRUE(QRVNRCTargetControlStateEquals(r->currentState(), expected));
        EXPECT_TRUE(QRVNRCTargetControlStateEquals(r->mappednessIndicator()->state(), expected));
        EXPECT_EQ(r->titleField()->text(), c.model.title);
        EXPECT_EQ(r->subtitleField()->text(), c.model.subtitle);
        EXPECT_EQ(!r->subtitleField()->isHidden(), c.subtitleShown);
        EXPECT_EQ(r->subtitleField()->font().italic(), c.italic);
        EXPECT_EQ(!r->disclosureIndicator()->isHidden(), c.triangle);
        const QColor foreground = *theme->foregroundColorForTargetControlState(expected);
        EXPECT_EQ(textColor(r->titleField()), foreground);
        EXPECT_EQ(textColor(r->subtitleField()), foreground);
        if (c.buttonState == 1)
            QTest::mouseRelease(r.get(), Qt::LeftButton, {}, QPoint(10, 20));
    }
}

TEST_F(RowFixture, rowGeometry) {
    std::unique_ptr<QRVNRCMidiTargetView> r(row());
    model = {"Cutoff Set", "CC 74 Ch 1", true, true, false};
    turn();
    EXPECT_EQ(r->sizeHint().height(), 13 + 13 + 2 * 2 + 21);
    EXPECT_EQ(r->mappednessIndicator()->geometry(), QRect(12, 15, 21, 21));
    EXPECT_EQ(r->drawableRect(), QRectF(0, 2, 380, 47));
    EXPECT_EQ(r->titleField()->x(), 12 + 21 + 8);
    EXPECT_EQ(r->subtitleField()->x(), r->titleField()->geometry().right() + 1 + 4);
    EXPECT_EQ(r->subtitleField()->geometry().right() + 1, 380 - 32);
    EXPECT_EQ(r->disclosureIndicator()->geometry().right() + 1, 380 - 15);
    EXPECT_NEAR(r->disclosureIndicator()->geometry().center().y(), r->height() / 2, 1);
}

TEST_F(RowFixture, coloursAreWorkedOutAgainOnlyWhenAFlagChanges) {
    model = {"Cutoff Set", "CC 74 Ch 1", false, true, false};
    std::unique_ptr<QRVNRCMidiTargetView> r(row());
    turn();
    const QColor before = textColor(r->titleField());
    EXPECT_EQ(before, theme->mappedColor);

    theme->mappedColor = QColor(10, 200, 30);   // read again only when a flag changes
    model.title = "Cutoff Jump";
    r->mappingsChanged();
    turn();
    EXPECT_EQ(r->titleField()->text(), "Cutoff Jump") << "the text is set on every refresh";
    EXPECT_EQ(textColor(r->titleField()), before);

    model.info = true;
    r->mappingsChanged();
    turn();
    EXPECT_EQ(textColor(r->titleField()), theme->infoColor);
    model.info = false;
    r->mappingsChanged();
    turn();
    EXPECT_EQ(textColor(r->titleField()), QColor(10, 200, 30));
}

TEST_F(RowFixture, notificationsOfOneTurnPullTheViewModelOnce) {
    std::unique_ptr<QRVNRCMidiTargetView> r(row());
    turn();
    const int before = queries;
    r->mappingsChanged();
    r->selectedAddressChanged();
    r->mappingsChanged();
    EXPECT_EQ(queries, before);
    turn();
    EXPECT_EQ(queries, before + 1);
}

TEST_F(RowFixture, aRowTakenOffThePagePullsNothingUntilShownAgain) {
    QRVNRCMidiBrowseView page(QRect(0, 0, 400, 300), theme);
    page.hideWelcomeView();
    std::unique_ptr<QRVNRCMidiTargetView> r(row());
    page.addTargetView(r.get());
    page.show();
    turn();
    const int before = queries;
    r->mappingsChanged();
    turn();
    ASSERT_EQ(queries, before + 1) << "on the page it pulls";
    page.removeAllTargetViews();   // off the page, waiting to be freed
    QCoreApplication::removePostedEvents(r.get(), QEvent::DeferredDelete);
    r->mappingsChanged();
    r->selectedAddressChanged();
    turn();
    EXPECT_EQ(queries, before + 1);
    model.title = "Cutoff Jump";
    r->show();
    turn();
    EXPECT_EQ(queries, before + 2) << "shown again, it pulls once";
    EXPECT_EQ(r->titleField()->text(), "Cutoff Jump");
}

TEST_F(RowFixture, eachRowCachesOneTriangleForItsColour) {
    model = {"Cutoff Set", "", true, false, false};
    std::unique_ptr<QRVNRCMidiTargetView> a(row()), b(row());
    turn();
    ASSERT_EQ(a->disclosureIndicatorImages().size(), 1);
    EXPECT_EQ(b->disclosureIndicatorImages().size(), 1) << "the cache is per row";
    const qint64 key = a->disclosureIndicatorImages().begin()->cacheKey();
    for (int i = 0; i < 4; ++i) {
        model.selected = !model.selected;
        a->selectedAddressChanged();
        turn();
    }
    EXPECT_TRUE(a->selected());
    EXPECT_EQ(a->disclosureIndicatorImages().size(), 1);
    EXPECT_EQ(a->disclosureIndicatorImages().begin()->cacheKey(), key) << "selecting again reuses the image";
    EXPECT_EQ(a->disclosureIndicator()->pixmap().size(), QSize(8, 12));

    // Hovering a selected row keeps its white foreground: no second triangle.
    QApplication::setActiveWindow(a->window());
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(a.get(), &enter);
    EXPECT_EQ(a->disclosureIndicatorImages().size(), 1);
}

TEST_F(RowFixture, aCompletedClickCallsTheHandlerOnce) {
    QRVNRCMidiBrowseView page(QRect(0, 0, 400, 300), theme);
    page.hideWelcomeView();
    int clicks = 0;
    auto* first = row();
    auto* second = row();
    second->setClickHandler([&] { ++clicks; });
    page.addTargetView(first);
    page.addTargetView(second);
    page.show();
    page.nodeContainer()->layoutIfNeeded();
    EXPECT_LT(first->y(), second->y()) << "rows stack in the order added";
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 20));   // no handler: ignored
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(clicks, 1);
    // A press released outside is no click.
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseMove(second, QPoint(10, 500));
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(10, 500));
    EXPECT_EQ(clicks, 1);

    QPointer<QWidget> gone = first;
    page.removeAllTargetViews();
    EXPECT_TRUE(page.nodeContainer()->childViews().isEmpty());
    flushDeletes();
    EXPECT_FALSE(gone) << "removed rows are freed";
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
