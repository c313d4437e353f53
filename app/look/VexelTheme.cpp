/*
 * Fills the engine's theme table with the program's colours and derives a button theme, a knob
 * factory and the application palette from them. setup() does the work once and keeps the pattern
 * tile, the button theme and a done flag in one static object that the accessors read. Its steps
 * depend on order, because later entries look up colours registered earlier. It also needs a
 * QApplication, whose palette and font it sets.
 */
#include "app/look/VexelTheme.h"

#include "app/look/VexelKnob.h"
#include "app/look/VexelResources.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/utils/QRVNColor.h"
#include "widgets/button/QRVNButtonRoundedTheme.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPalette>

namespace {

struct ThemeState {
    bool setUp = false;
    QImage pattern;
    std::shared_ptr<QRVNButtonRoundedTheme> buttonTheme;
};

ThemeState& state() {
    // Built on first use rather than at program start, so no image is created while static objects
    // are still being initialised.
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
    // The tile decides what this brush paints, since a colour image ignores the brush's colour;
    // the panel colour is only carried with it. It must already be registered at this point.
    pattern.setColor(HZXTheme::color(kPanelBackgroundColor));
    HZXTheme::addColor(pattern, kPanelBackgroundPattern);
    addHZXThemeColor(kButtonBackgroundColor, 0.18, 0.18, 0.19);
    addHZXThemeColor(kButtonTextColor, 0.39, 0.38, 0.37);
    addHZXThemeColor(kButtonBackgroundHighlightColor, 0.79, 0.79, 0.79);
    addHZXThemeColor(kButtonTextHighlightColor, 0.13, 0.13, 0.14);
    // The rim shares the button background's brush, so that entry has to come first.
    HZXTheme::addColor(HZXTheme::brush(kButtonBackgroundColor), kRimColor);
    addHZXThemeColor(kGutterColor, 0, 0, 0);
    // Reads back from the table, so a name used below must have been registered above.
    const auto c = [](const char* name) { return HZXTheme::color(name); };

    auto button = std::make_shared<QRVNButtonRoundedTheme>();
    button->cornerRadius = 7;
    button->textColor = c(kButtonTextColor);
    // An active button reverses its contrast: normal text is about 0.39 on a background of 0.18,
    // active text about 0.12 on 0.79.
    button->textColorActive = c(kPanelBackgroundColor);
    button->textColorHover = QRVNColor::lighten(button->textColor, 0.1);
    button->textColorDisabled = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    button->backgroundColor = c(kButtonBackgroundColor);
    button->backgroundColorActive = c(kButtonBackgroundHighlightColor);
    button->backgroundColorHover = QRVNColor::lighten(button->backgroundColor, 0.05);
    button->backgroundColorDisabled = QColor::fromRgbF(0.36f, 0.36f, 0.36f, 1.0f);
    button->borderColor = QRVNColor::lighten(button->backgroundColor, 0.03);
    button->borderColorActive = QRVNColor::darken(button->backgroundColorActive, 0.25);
    // Starts from the hover background, not the normal one, so that colour must be set before this
    // line.
    button->borderColorHover = QRVNColor::lighten(button->backgroundColorHover, 0.04);
    button->rimColor = c(kRimColor);
    button->gutterColor = c(kGutterColor);
    // buttonBaseTheme() returns this same object, so a change made through it is seen by everyone
    // who holds the pointer.
    theme.buttonTheme = button;
    HZXTheme::setButtonBaseTheme(button);
    // The factory runs later, whenever a knob is wanted, and returns one without a parent, so the
    // receiver has to give it an owner. The knob reads its colours as it is built, which is why
    // they are registered first.
    HZXTheme::setKnobClass([]() -> QRVNKnob* { return new VexelKnob(); });
    // Alerts, sheets, menus and fields of every window take the program's dark look, not Qt's light one.
    QApplication::setPalette(palette());
    // The platform's default font is a point size, which grows with the desktop's resolution: the
    // program's text is 12 points, one pixel each, the size its panels and sheets are laid out for.
    if (QApplication::font().pixelSize() <= 0)
        QApplication::setFont(QRVNFontExtensions::fontWithSize(QApplication::font(), kDefaultFontSize));
    // Set last, so isSetUp() reports true only once the palette and font are in place.
    theme.setUp = true;
}

QPalette VexelTheme::palette() {
    const auto c = [](const char* name) { return HZXTheme::color(name); };
    const QColor window = c(kPanelBackgroundColor);
    const QColor button = c(kButtonBackgroundColor);
    const QColor text(200, 196, 190);  // the menu bar's
    const QColor dimmed = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    // setup() does not register this colour; it is whatever the theme table holds under the name.
    const QColor selected = c(kSelectedColor);
    QPalette shades;
    // Qt picks the group from a widget's state, so all three are filled in; a role left unset
    // would keep the default palette's shade.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        shades.setColor(group, QPalette::Window, window);
        shades.setColor(group, QPalette::WindowText, disabled ? dimmed : text);
        // Text fields and lists come out slightly darker than the window around them.
        shades.setColor(group, QPalette::Base, QRVNColor::darken(window, 0.04));
        shades.setColor(group, QPalette::AlternateBase, button);
        shades.setColor(group, QPalette::Text, disabled ? dimmed : text);
        shades.setColor(group, QPalette::PlaceholderText, c(kButtonTextColor));
        shades.setColor(group, QPalette::Button, button);
        shades.setColor(group, QPalette::ButtonText, disabled ? dimmed : text);
        shades.setColor(group, QPalette::BrightText, Qt::white);
        // These four run from brightest to darkest around the button colour, for the raised and
        // sunken edges that widget styles draw.
        shades.setColor(group, QPalette::Light, QRVNColor::lighten(button, 0.1));
        shades.setColor(group, QPalette::Midlight, QRVNColor::lighten(button, 0.05));
        shades.setColor(group, QPalette::Mid, QRVNColor::darken(button, 0.05));
        shades.setColor(group, QPalette::Dark, QRVNColor::darken(button, 0.1));
        shades.setColor(group, QPalette::Shadow, Qt::black);
        // A selection in a disabled widget falls back to a button shade, so it does not look
        // active.
        shades.setColor(group, QPalette::Highlight, disabled ? QRVNColor::darken(button, 0.05) : selected);
        shades.setColor(group, QPalette::HighlightedText, disabled ? dimmed : QColor(Qt::white));
        shades.setColor(group, QPalette::ToolTipBase, button);
        shades.setColor(group, QPalette::ToolTipText, text);
        shades.setColor(group, QPalette::Link, QRVNColor::lighten(selected, 0.2));
        shades.setColor(group, QPalette::LinkVisited, selected);
    }
    return shades;
}

bool VexelTheme::isSetUp() {
    return state().setUp;
}

QColor VexelTheme::color(const QString& name) {
    return HZXTheme::color(name);
}

const QImage& VexelTheme::panelBackgroundPattern() {
    // A null image until setup() has run. The reference is to the static state and stays valid
    // while the program runs.
    return state().pattern;
}

std::shared_ptr<QRVNButtonRoundedTheme> VexelTheme::buttonBaseTheme() {
    // Tests the theme itself, so a caller that comes before launch setup triggers the whole of
    // setup() here.
    if (!state().buttonTheme) setup();
    return state().buttonTheme;
}
