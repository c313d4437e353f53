/*
 * Keeps one process-wide record of named colours, the panel pattern image and the shared button
 * theme, and answers lookups from it. setup() fills the record and the getters read it. Derived
 * colours are looked up among entries inserted earlier, so the order of the lines in setup()
 * matters. Only buttonBaseTheme() runs setup() on demand; before that, color() gives an invalid
 * colour and the pattern is a null image.
 */
#include "app/shell/VexelTheme.h"

#include "app/shell/VexelResources.h"
#include "foundation/utils/QRVNColor.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"

#include <QHash>
#include <QImage>

namespace {

struct ThemeState {
    bool setUp = false;
    QHash<QString, QColor> colors;
    QImage pattern;
    std::shared_ptr<QRVNButtonRoundedTheme> buttonTheme;
};

// A function-local static is built at the first call, so it does not depend on the order in which
// other files initialise their statics.
ThemeState& state() {
    static ThemeState theme;
    return theme;
}

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

}  // namespace

void VexelTheme::setup() {
    ThemeState& theme = state();
    if (theme.setUp) return;
    auto& c = theme.colors;
    c.insert(kPanelTextColor, rgb(0.37, 0.35, 0.35));
    c.insert(kPanelBackgroundColor, rgb(0.12, 0.12, 0.13));
    theme.pattern = VexelResources::image(QStringLiteral("panelBackgroundPattern"));
    // A QColor cannot carry the tile, so this name answers the plain panel background; the image
    // itself comes from panelBackgroundPattern().
    c.insert(kPanelBackgroundPattern, c.value(kPanelBackgroundColor));
    c.insert(kButtonBackgroundColor, rgb(0.18, 0.18, 0.19));
    c.insert(kButtonTextColor, rgb(0.39, 0.38, 0.37));
    c.insert(kButtonBackgroundHighlightColor, rgb(0.79, 0.79, 0.79));
    c.insert(kButtonTextHighlightColor, rgb(0.13, 0.13, 0.14));
    c.insert(kRimColor, c.value(kButtonBackgroundColor));
    c.insert(kGutterColor, rgb(0, 0, 0));
    if (!c.contains(kSelectedColor)) c.insert(kSelectedColor, rgb(0.85, 0.55, 0.2));

    auto button = std::make_shared<QRVNButtonRoundedTheme>();
    button->cornerRadius = 7;
    button->textColor = c.value(kButtonTextColor);
    button->textColorActive = c.value(kPanelBackgroundColor);
    button->textColorHover = QRVNColor::lighten(button->textColor, 0.1);
    button->textColorDisabled = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    button->backgroundColor = c.value(kButtonBackgroundColor);
    button->backgroundColorActive = c.value(kButtonBackgroundHighlightColor);
    button->backgroundColorHover = QRVNColor::lighten(button->backgroundColor, 0.05);
    button->backgroundColorDisabled = QColor::fromRgbF(0.36f, 0.36f, 0.36f, 1.0f);
    button->borderColor = QRVNColor::lighten(button->backgroundColor, 0.03);
    button->borderColorActive = QRVNColor::darken(button->backgroundColorActive, 0.25);
    // Starts from the hover background, not the normal one, so backgroundColorHover must be
    // assigned before this line.
    button->borderColorHover = QRVNColor::lighten(button->backgroundColorHover, 0.04);
    button->rimColor = c.value(kRimColor);
    button->gutterColor = c.value(kGutterColor);
    theme.buttonTheme = button;
    theme.setUp = true;
}

bool VexelTheme::isSetUp() {
    return state().setUp;
}

QColor VexelTheme::color(const QString& name) {
    return state().colors.value(name);
}

const QImage& VexelTheme::panelBackgroundPattern() {
    return state().pattern;
}

// Callers share one object, so a change made through the returned pointer reaches everyone who
// holds it.
std::shared_ptr<QRVNButtonRoundedTheme> VexelTheme::buttonBaseTheme() {
    if (!state().buttonTheme) setup();
    return state().buttonTheme;
}
