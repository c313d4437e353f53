#include "app/look/VexelTheme.h"

#include "app/look/VexelKnob.h"
#include "app/look/VexelResources.h"
#include "foundation/utils/QRVNColor.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"

#include <QHash>
#include <QImage>

namespace {

struct ThemeState {
    bool setUp = false;
    QImage pattern;
    std::shared_ptr<QRVNButtonRoundedTheme> buttonTheme;
};

ThemeState& state() {
    static ThemeState theme;
    return theme;
}

}  // namespace

void VexelTheme::setup() {
    ThemeState& theme = state();
    if (theme.setUp) return;
    addHZXThemeColor(kPanelTextColor, 0.37, 0.35, 0.35);
    addHZXThemeColor(kPanelBackgroundColor, 0.12, 0.12, 0.13);
    theme.pattern = VexelResources::image(QStringLiteral("panelBackgroundPattern"));
    QBrush pattern(theme.pattern);
    pattern.setColor(HZXTheme::color(kPanelBackgroundColor));
    HZXTheme::addColor(pattern, kPanelBackgroundPattern);
    addHZXThemeColor(kButtonBackgroundColor, 0.18, 0.18, 0.19);
    addHZXThemeColor(kButtonTextColor, 0.39, 0.38, 0.37);
    addHZXThemeColor(kButtonBackgroundHighlightColor, 0.79, 0.79, 0.79);
    addHZXThemeColor(kButtonTextHighlightColor, 0.13, 0.13, 0.14);
    HZXTheme::addColor(HZXTheme::brush(kButtonBackgroundColor), kRimColor);
    addHZXThemeColor(kGutterColor, 0, 0, 0);
    const auto c = [](const char* name) { return HZXTheme::color(name); };

    auto button = std::make_shared<QRVNButtonRoundedTheme>();
    button->cornerRadius = 7;
    button->textColor = c(kButtonTextColor);
    button->textColorActive = c(kPanelBackgroundColor);
    button->textColorHover = QRVNColor::lighten(button->textColor, 0.1);
    button->textColorDisabled = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    button->backgroundColor = c(kButtonBackgroundColor);
    button->backgroundColorActive = c(kButtonBackgroundHighlightColor);
    button->backgroundColorHover = QRVNColor::lighten(button->backgroundColor, 0.05);
    button->backgroundColorDisabled = QColor::fromRgbF(0.36f, 0.36f, 0.36f, 1.0f);
    button->borderColor = QRVNColor::lighten(button->backgroundColor, 0.03);
    button->borderColorActive = QRVNColor::darken(button->backgroundColorActive, 0.25);
    button->borderColorHover = QRVNColor::lighten(button->backgroundColorHover, 0.04);
    button->rimColor = c(kRimColor);
    button->gutterColor = c(kGutterColor);
    theme.buttonTheme = button;
    HZXTheme::setButtonBaseTheme(button);
    HZXTheme::setKnobClass([]() -> QRVNKnob* { return new VexelKnob(); });
    theme.setUp = true;
}

bool VexelTheme::isSetUp() {
    return state().setUp;
}

QColor VexelTheme::color(const QString& name) {
    return HZXTheme::color(name);
}

const QImage& VexelTheme::panelBackgroundPattern() {
    return state().pattern;
}

std::shared_ptr<QRVNButtonRoundedTheme> VexelTheme::buttonBaseTheme() {
    if (!state().buttonTheme) setup();
    return state().buttonTheme;
}
