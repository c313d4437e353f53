// Renders every button kind in its states into one sheet per kind, writes the sheets as PNG under the
// build folder (screenshots/) for a person to look at, and compares them with the reference sheets in
// tests/widgets/button/reference/ within a tolerance. VEXEL_UPDATE_SCREENSHOTS=1 rewrites the references.
#include "widgets/button/QRVNButtonRoundedTheme.h"
#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNChoiceButton.h"
#include "widgets/button/QRVNPopupMenuButton.h"
#include "widgets/button/QRVNSegmentedButton.h"
#include "widgets/button/QRVNToggleButton.h"

#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Row = VexelScreenshots::Row;

QFont sheetFont() { return VexelScreenshots::sheetFont(); }
QImage renderSheet(const std::vector<Row>& rows) { return VexelScreenshots::renderSheet(rows); }
double differentShare(const QImage& a, const QImage& b) { return VexelScreenshots::differentShare(a, b); }
// Ties the sheets of this file to their own reference folder, so the tests pass just a name and an
// image.
void checkSheet(const QString& name, const QImage& sheet) {
    VexelScreenshots::checkSheet(name, sheet, QStringLiteral("tests/widgets/button/reference"));
}
constexpr double kMaxDifferent = VexelScreenshots::kMaxDifferent;

// Builds the widgets for the sheets. They become children of holder_, which deletes them when the
// test ends, so the tests can create them with plain pointers and keep those in rows.
class Screenshots : public ::testing::Test {
protected:
    // A button of the kind in the given look, sized to fit its content (at least the given width).
    template <class T>
    T* make(T* button, int minWidth = 110) {
        // The parent is set before show(), because a parentless widget would open as a window of
        // its own.
        button->setParent(&holder_);
        // The zero height leaves the hinted height alone while the width grows to at least
        // minWidth. A hint of 60 by 24 becomes 110 by 24 with the default.
        QSize size = button->sizeHint().expandedTo(QSize(minWidth, 0));
        button->resize(size);
        button->show();
        return button;
    }
    // Puts a button into a look without mouse events. The three values are stored first and
    // updateAndDisplay runs last, so the refresh sees them together.
    static void look(QRVNButtonSimple* b, std::int64_t state, bool disabled = false, bool selected = false) {
        b->setState(state);
        b->setDisabled(disabled);
        b->setSelected(selected);
        b->updateAndDisplay();
    }
    // One row per state of a simple button made by `factory`.
    std::vector<Row> states(const std::function<QRVNButtonSimple*()>& factory) {
        // Selected and disabled are flags beside the state, not states themselves, which is why
        // those rows use the normal state. The last row sets both, to show how the theme combines
        // them.
        const std::vector<std::tuple<QString, std::int64_t, bool, bool>> looks = {
            {"normal", QRVNButtonStateNormal, false, false},  {"hover", QRVNButtonStateHover, false, false},
            {"active", QRVNButtonStateActive, false, false},  {"selected", QRVNButtonStateNormal, false, true},
            {"disabled", QRVNButtonStateNormal, true, false}, {"disabled, selected", QRVNButtonStateNormal, true, true},
        };
        std::vector<Row> rows;
        for (const auto& [label, state, disabled, selected] : looks) {
            // Each look needs a button of its own: the rows hold pointers and are rendered after
            // the loop, so one shared button would appear six times in its final look.
            QRVNButtonSimple* b = make(factory());
            look(b, state, disabled, selected);
            rows.push_back({label, b});
        }
        return rows;
    }
    // Sets the font on the theme passed in and hands the same object back; nothing is copied. Use
    // it on a theme that no other test relies on.
    static std::shared_ptr<QRVNButtonTheme> withFont(std::shared_ptr<QRVNButtonTheme> theme) {
        theme->font = sheetFont();
        return theme;
    }
    static QImage playIcon() {
        QImage icon(24, 24, QImage::Format_ARGB32_Premultiplied);
        // At a ratio of 2 the 24 by 24 pixels cover 12 by 12 logical units. The painter works in
        // those units, so the triangle reaching x = 11 fills nearly the whole icon. The ratio has
        // to be set before the painter opens.
        icon.setDevicePixelRatio(2);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(2, 1);
        path.lineTo(11, 6);
        path.lineTo(2, 11);
        path.closeSubpath();
        p.fillPath(path, Qt::black);
        return icon;
    }
    // Parent and owner of the buttons made here. It is not shown itself.
    QWidget holder_;
};

} // namespace

TEST_F(Screenshots, baseThemeStates) {
    auto theme = withFont(QRVNButtonTheme::theme());
    // Set on the theme before any button is made, so all six buttons of the sheet start out with
    // borders.
    theme->drawsBorders = true;
    checkSheet("simple-base", renderSheet(states([&] {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        b->setTitle(QString("Button"));
        return b;
    })));
}

TEST_F(Screenshots, roundedThemeStates) {
    auto theme = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    checkSheet("simple-rounded", renderSheet(states([&] {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        b->setTitle(QString("Rounded"));
        return b;
    })));
}

TEST_F(Screenshots, imageButtonsAndLinks) {
    auto left = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    // The right-hand theme is copied from the left one after the font was set, so the two differ
    // in image position alone. copy() returns a base pointer, hence the cast.
    auto right = std::static_pointer_cast<QRVNButtonTheme>(left->copy());
    right->imagePosition = QRVNImageRight;
    auto link = withFont(QRVNButtonTheme::linkTheme());
    auto dotted = withFont(QRVNButtonTheme::dottedLinkTheme());
    std::vector<Row> rows;
    // Adds one row. Image and title are set before make(), because make() takes the size from the
    // content at that moment; content added later would not widen the button.
    auto add = [&](const QString& label, std::shared_ptr<QRVNButtonTheme> theme, bool withImage, std::optional<QString> title,
                   std::int64_t state) {
        auto* b = QRVNButtonSimple::buttonWithTheme(theme);
        if (withImage)
            b->setImageMonochrome(playIcon());
        if (title)
            b->setTitle(title);
        else
            b->setTitle(std::nullopt);
        // The small minimum of 40 lets an image-only button stay narrow instead of being stretched
        // to the usual 110.
        make(b, 40);
        look(b, state);
        rows.push_back({label, b});
    };
    add("image left", left, true, QString("Play"), QRVNButtonStateNormal);
    add("image left, hover", left, true, QString("Play"), QRVNButtonStateHover);
    add("image right", right, true, QString("Play"), QRVNButtonStateNormal);
    add("image only", left, true, std::nullopt, QRVNButtonStateNormal);
    add("image only, active", left, true, std::nullopt, QRVNButtonStateActive);
    add("link", link, false, QString("Open the library"), QRVNButtonStateNormal);
    add("link, hover", link, false, QString("Open the library"), QRVNButtonStateHover);
    add("dotted link", dotted, false, QString("Open the library"), QRVNButtonStateNormal);
    checkSheet("simple-images-links", renderSheet(rows));
}

TEST_F(Screenshots, toggleAndPopupButtons) {
    auto theme = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    std::vector<Row> rows;
    // Both toggles share one theme and differ in the selected flag, which look() sets directly
    // instead of clicking.
    for (bool on : {false, true}) {
        auto* t = QRVNButtonSimple::buttonWithTheme<QRVNToggleButton>(theme);
        t->setTitle(QString("Loop"));
        make(t);
        look(t, QRVNButtonStateNormal, false, on);
        rows.push_back({on ? "toggle on" : "toggle off", t});
    }
    // Returns a new theme on each call, so the three popup buttons do not share one.
    auto popupTheme = [] { return withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>()); };
    auto* none = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    // Has to come before the first item. Without permission to deselect, the first item added is
    // selected at once, and the row would show "Camera" instead of the empty choice.
    none->setAllowsDeselection(true);
    none->addItemWithTitle("Camera", 1);
    make(none, 140);
    rows.push_back({"popup, none", none});
    auto* two = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    two->setAllowsMultipleSelection(true);
    two->addItemWithTitle("Launchpad", 1);
    two->addItemWithTitle("Faders", 2);
    // Selects the second item on top of the first, which was selected when it was added, so both
    // titles are in the row.
    two->selectItemWithTag(2);
    make(two, 140);
    rows.push_back({"popup, two selected", two});
    auto* hover = QRVNButtonSimple::buttonWithTheme<QRVNPopupMenuButton>(popupTheme());
    hover->addItemWithTitle("Keyboard", 1);
    make(hover, 140);
    look(hover, QRVNButtonStateHover);
    rows.push_back({"popup, hover", hover});
    checkSheet("toggle-popup", renderSheet(rows));
}

TEST_F(Screenshots, segmentedAndChoiceButtons) {
    std::vector<Row> rows;
    // Builds a segmented button and adds it as a row. The arranging step is a callback because it
    // needs the segments to exist, and it runs before the size is taken.
    auto segmented = [&](const QString& label, std::shared_ptr<QRVNButtonTheme> theme, auto&& arrange) {
        auto* s = QRVNButtonContainer::button<QRVNSegmentedButton>();
        s->setSharedTheme(theme);
        for (const char* title : {"Rack", "Library", "Output"})
            s->addButtonWithTitle(title);
        arrange(s);
        s->setParent(&holder_);
        s->resize(s->sizeHint().expandedTo(QSize(240, 0)));
        s->show();
        rows.push_back({label, s});
    };
    auto base = withFont(QRVNButtonTheme::theme());
    base->drawsBorders = true;
    auto rounded = withFont(QRVNButtonTheme::theme<QRVNButtonRoundedTheme>());
    segmented("segmented, base", base, [](QRVNSegmentedButton* s) { s->selectButtonAtIndex(1, false); });
    segmented("segmented, rounded", rounded, [](QRVNSegmentedButton* s) { s->selectButtonAtIndex(1, false); });
    segmented("rounded, hover first", rounded, [](QRVNSegmentedButton* s) {
        // Selection and hover are put on different segments, 2 and 0, so that both looks appear in
        // the same picture.
        s->selectButtonAtIndex(2, false);
        s->children()[0]->becomeHover();
    });
    segmented("rounded, disabled", rounded, [](QRVNSegmentedButton* s) {
        s->selectButtonAtIndex(0, false);
        // Disabling comes after the selection, which gives a row with one disabled selected
        // segment beside two disabled unselected ones.
        s->setDisabled(true);
    });
    for (std::uint64_t index : {0u, 2u}) {
        auto* c = QRVNButtonContainer::button<QRVNChoiceButton>();
        c->setSharedTheme(rounded);
        for (const char* title : {"Sine", "Square", "Sawtooth"})
            c->addButtonWithTitle(title);
        // Set after the titles, since an index that names no child is ignored. For index 2 the
        // third title has to be there already.
        c->setSelectedIndex(index);
        c->setParent(&holder_);
        c->resize(c->sizeHint().expandedTo(QSize(110, 0)));
        c->show();
        rows.push_back({QString("choice, index %1").arg(index), c});
    }
    checkSheet("segmented-choice", renderSheet(rows));
}

// Checks the comparison itself, so that a passing sheet means something. A change of 5 in each
// channel of one pixel counts as no difference, while a black square of 10 by 10 changes 100 of
// 2500 pixels, or 4 percent, and has to exceed the limit.
TEST(ScreenshotCompare, toleranceCatchesARealChange) {
    QImage a(50, 50, QImage::Format_ARGB32);
    a.fill(Qt::white);
    QImage b = a;
    b.setPixelColor(3, 3, QColor(250, 250, 250));   // within the channel tolerance
    EXPECT_EQ(differentShare(a, b), 0);
    // The painter is a temporary that ends with this statement, so the image is finished before it
    // is compared.
    QPainter(&b).fillRect(0, 0, 10, 10, Qt::black);
    EXPECT_GT(differentShare(a, b), kMaxDifferent) << "a changed area must fail the comparison";
    // Images of different size count as wholly different, giving 1, instead of being compared over
    // the part they share.
    EXPECT_EQ(differentShare(a, QImage(10, 10, QImage::Format_ARGB32)), 1);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the tests create widgets, so that text not covered by a theme's font also uses
    // the sheet font. The text on the sheets then does not depend on the desktop's default font.
    QApplication::setFont(sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
