#pragma once
// The application's look: its named colours, the rounded button theme every themed button starts from,
// and the knob class. setup() runs once at launch, before any window exists. The colours live in the
// table below until the engine's shared theme table takes them; lookups by the theme's names answer the
// same values either way. GUI thread.

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

class QRVNButtonRoundedTheme;

class VexelTheme {
public:
    static constexpr const char* kPanelTextColor = "kHZXThemePanelTextColor";
    static constexpr const char* kPanelBackgroundColor = "kHZXThemePanelBackgroundColor";
    static constexpr const char* kPanelBackgroundPattern = "kHZXThemePanelBackgroundPattern";
    static constexpr const char* kButtonBackgroundColor = "kHZXThemeButtonBackgroundColor";
    static constexpr const char* kButtonTextColor = "kHZXThemeButtonTextColor";
    static constexpr const char* kButtonBackgroundHighlightColor = "kHZXThemeButtonBackgroundHighlightColor";
    static constexpr const char* kButtonTextHighlightColor = "kHZXThemeButtonTextHighlightColor";
    static constexpr const char* kRimColor = "kHZXThemeRimColor";
    static constexpr const char* kGutterColor = "kHZXThemeGutterColor";
    static constexpr const char* kSelectedColor = "kHZXThemeSelectedColor";

    // Registers the colours, then the rounded base button theme, in that order. A second call changes nothing.
    static void setup();
    static bool isSetUp();

    // The colour of a name (the pattern colour's base colour for the pattern); invalid for an unknown name.
    static QColor color(const QString& name);
    // The panel background pattern tile.
    static const QImage& panelBackgroundPattern();
    // The shared base button theme (font and padding are set by the toolbar).
    static std::shared_ptr<QRVNButtonRoundedTheme> buttonBaseTheme();
};
