#pragma once
// The application's look: its named colours in the engine's theme table, the rounded button theme every
// themed button starts from, the knob class, and the application's palette made from those colours (so
// alerts, sheets and fields are dark like the rack). setup() runs once at launch, before any window exists.
// GUI thread.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include "engine/ui/HZXTheme.h"

#include <memory>

class QRVNButtonRoundedTheme;

class VexelTheme {
public:
    static constexpr const char* kPanelTextColor = kHZXThemePanelTextColor;
    static constexpr const char* kPanelBackgroundColor = kHZXThemePanelBackgroundColor;
    static constexpr const char* kPanelBackgroundPattern = kHZXThemePanelBackgroundPattern;
    static constexpr const char* kButtonBackgroundColor = kHZXThemeButtonBackgroundColor;
    static constexpr const char* kButtonTextColor = kHZXThemeButtonTextColor;
    static constexpr const char* kButtonBackgroundHighlightColor = kHZXThemeButtonBackgroundHighlightColor;
    static constexpr const char* kButtonTextHighlightColor = kHZXThemeButtonTextHighlightColor;
    static constexpr const char* kRimColor = kHZXThemeRimColor;
    static constexpr const char* kGutterColor = kHZXThemeGutterColor;
    static constexpr const char* kSelectedColor = kHZXThemeSelectedColor;
    // The size of text that names no size of its own.
    static constexpr double kDefaultFontSize = 12;

    // Registers the colours, the rounded base button theme, then the knob class, in that order, and sets the
    // application's palette. A second call changes nothing.
    static void setup();
    static bool isSetUp();

    // The theme table's colour of a name; invalid for an unknown name.
    static QColor color(const QString& name);
    // The panel background pattern tile.
    static const QImage& panelBackgroundPattern();
    // The shared base button theme (font and padding are set by the toolbar).
    static std::shared_ptr<QRVNButtonRoundedTheme> buttonBaseTheme();
    // The dark palette of every window the program opens, from the registered colours.
    static QPalette palette();
};
