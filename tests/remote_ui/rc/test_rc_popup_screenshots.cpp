// The popup kit as sheets checked against reference/ beside this file: the empty popup, the mappedness
// indicator in its states, the text field, and both triangles.
#include "remote_ui/rc/QRVNRCMappednessIndicator.h"
#include "remote_ui/rc/QRVNRCNavigationView.h"
#include "remote_ui/rc/QRVNRCPopupView.h"
#include "remote_ui/rc/QRVNRCTextField.h"
#include "remote_ui/rc/QRVNRCTriangleImages.h"

#include "tests/support/VexelScreenshots.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const char* kReference = "tests/remote_ui/rc/reference";

// Builds the theme that the popup, indicator and text field sheets share. The button theme gets
// the sheet font and fixed colours, because the rendered result is compared with stored
// references.
std::shared_ptr<QRVNRCTheme> themeWithButtons() {
    auto theme = QRVNRCTheme::theme();
    theme->buttonTheme = QRVNButtonTheme::theme();
    theme->buttonTheme->font = VexelScreenshots::sheetFont();
    theme->buttonTheme->textColor = QColor(230, 230, 230);
    theme->buttonTheme->rimColor = QColor(110, 110, 110);
    return theme;
}

TEST(RCPopupScreenshots, emptyPopup) {
    // Declared on the stack as the parent of the view, so it deletes the view when the test ends,
    // after the sheet has been checked.
    QWidget holder;
    auto* view = new QRVNRCPopupView(themeWithButtons(), &holder);
    // The navigation view is added without a page, which is what leaves the popup empty.
    view->addNavView(QRVNSetupView::create<QRVNRCNavigationView>());
    view->resize(400, 300);
    VexelScreenshots::checkSheet("rc_popup_empty", VexelScreenshots::renderSheet({{"empty popup", view}}), kReference);
}

TEST(RCPopupScreenshots, mappednessIndicatorsAndTextField) {
    QWidget holder;
    // A style sheet also applies to child widgets, so this reaches every indicator and field made
    // under the holder.
    holder.setStyleSheet("background: transparent");
    auto theme = themeWithButtons();
    std::vector<VexelScreenshots::Row> rows;
    struct State {
        const char* label;
        QRVNRCTargetControlState state;
    };
    // The inner flags are mapped, selected and info, followed by hovered and active. The duplicate
    // row is therefore drawn through info, and the pressed one through active.
    const State states[] = {
        {"unmapped", {{false, false, false}, false, false}},
        {"unmapped, hovered", {{false, false, false}, true, false}},
        {"mapped", {{true, false, false}, false, false}},
        {"mapped, pressed", {{true, false, false}, false, true}},
        {"mapped duplicate", {{true, false, true}, false, false}},
        {"selected, unmapped", {{false, true, false}, false, false}},
        {"selected, mapped", {{true, true, false}, false, false}},
    };
    for (const auto& s : states) {
        // The holder owns each indicator, so the plain pointers kept in rows stay valid until the
        // sheet has been rendered.
        auto* indicator = new QRVNRCMappednessIndicator(theme, &holder);
        indicator->setState(s.state);
        rows.push_back({s.label, indicator});
    }
    auto* field = new QRVNRCTextField(theme, &holder);
    field->setText("74");
    // Both fields get the same fixed size, so the two rows differ only in their text.
    field->resize(80, 24);
    rows.push_back({"text field", field});
    auto* empty = new QRVNRCTextField(theme, &holder);
    empty->resize(80, 24);
    rows.push_back({"empty text field", empty});
    VexelScreenshots::checkSheet("rc_indicators_text_field", VexelScreenshots::renderSheet(rows), kReference);

    // The dashes of an unmapped ring and the disc of a mapped one, enlarged.
    auto enlarged = [&](bool mapped) {
        QRVNRCMappednessIndicator indicator(theme);
        indicator.setState({{mapped, false, false}, false, false});
        // Grabbing renders the widget without showing it, and the image outlives the local
        // indicator.
        const QImage image = indicator.grab().toImage();
        // The fast transformation repeats pixels without smoothing, so each one becomes a 4 x 4
        // block and single dashes stay sharp.
        return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    VexelScreenshots::checkSheet("rc_indicators_enlarged",
                                 VexelScreenshots::renderSheet(std::vector<VexelScreenshots::ImageRow>{
                                     {"unmapped (x4)", enlarged(false)}, {"mapped (x4)", enlarged(true)}}),
                                 kReference);
}

TEST(RCPopupScreenshots, triangles) {
    // Enlarges 8 x 12 to 32 x 48 with hard pixel edges. The unscaled rows use other colours, which
    // also shows that the colour argument reaches the image.
    auto scaled = [](const QImage& image) { return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation); };
    VexelScreenshots::checkSheet("rc_triangles",
                                 VexelScreenshots::renderSheet(std::vector<VexelScreenshots::ImageRow>{
                                     {"left, 8 x 12 (x4)", scaled(QRVNRCTriangleLeftWithColor(QColor(40, 40, 40)))},
                                     {"right, 8 x 12 (x4)", scaled(QRVNRCTriangleRightWithColor(QColor(40, 40, 40)))},
                                     {"left, as is", QRVNRCTriangleLeftWithColor(QColor(200, 60, 40))},
                                     {"right, as is", QRVNRCTriangleRightWithColor(QColor(200, 60, 40))},
                                 }),
                                 kReference);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before any widget exists, so text without a font of its own is drawn in the sheet font
    // as well.
    QApplication::setFont(VexelScreenshots::sheetFont());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
