#pragma once
// The one process-wide table of named colours every rack view draws with, and the two look-and-feel
// choices the application may replace: the base button theme choice rows copy and the knob class knob
// views instantiate. The engine fills fifteen defaults on the first request; the application adds its own
// names (panel, button, rim, gutter) at start-up, before any rack view is built. An entry is a brush, so
// it holds a plain colour or a tiled image; an entry is one shared object, and two names may share it
// (the port accents are the very objects of "yellow" and "white"). Class operations only. Main thread.

#include "engine/model/runtime/views/HZXControlViewLook.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QString>

#include <memory>

class QPainter;

inline constexpr const char* kHZXThemeBlack = "black";
inline constexpr const char* kHZXThemeDarkGray = "darkgray";
inline constexpr const char* kHZXThemeMediumGray = "mediumgray";
inline constexpr const char* kHZXThemeLightGray = "lightgray";
inline constexpr const char* kHZXThemeWhite = "white";
inline constexpr const char* kHZXThemeRed = "red";
inline constexpr const char* kHZXThemeGreen = "green";
inline constexpr const char* kHZXThemeBlue = "blue";
inline constexpr const char* kHZXThemeYellow = "yellow";
inline constexpr const char* kHZXThemeSelectedColor = "selected";
inline constexpr const char* kHZXThemePortVideoColor = "portVideo";
inline constexpr const char* kHZXThemePortVideoAccentColor = "portVideoAccent";
inline constexpr const char* kHZXThemePortControlColor = "portControl";
inline constexpr const char* kHZXThemePortControlAccentColor = "portControlAccent";
inline constexpr const char* kHZXThemePanelRecessedColor = "panelRecessed";
// Registered by the application.
inline constexpr const char* kHZXThemePanelBackgroundColor = "panelBackground";
inline constexpr const char* kHZXThemePanelBackgroundPattern = "panelBackgroundPattern";
inline constexpr const char* kHZXThemePanelTextColor = "panelText";
inline constexpr const char* kHZXThemeButtonTextColor = "buttonText";
inline constexpr const char* kHZXThemeButtonTextHighlightColor = "buttonTextHighlight";
inline constexpr const char* kHZXThemeButtonBackgroundColor = "buttonBackground";
inline constexpr const char* kHZXThemeButtonBackgroundHighlightColor = "buttonBackgroundHighlight";
inline constexpr const char* kHZXThemeRimColor = "rim";
inline constexpr const char* kHZXThemeGutterColor = "gutter";

class HZXTheme {
public:
    using Entry = std::shared_ptr<const QBrush>;
    HZXTheme() = delete;

    // The table, filled with the engine's defaults on the first call; the same table ever after.
    static QHash<QString, Entry>& colors();
    // The entry under the name; none when the table has none.
    static Entry colorObject(const QString& name);
    // The colour under the name (a pattern's own colour); invalid (no colour) when the table has none.
    static QColor color(const QString& name);
    // The brush under the name; Qt::NoBrush when the table has none.
    static QBrush brush(const QString& name);
    // Stores the colour or pattern under the name, replacing any earlier entry (names sharing the earlier
    // entry keep it).
    static void addColor(const QBrush& color, const QString& name);
    // The named colour becomes the painter's fill and stroke colour; setStrokeColor sets the stroke only.
    // A missing name leaves the painter as it is.
    static void setFillColor(QPainter& painter, const QString& name);
    static void setStrokeColor(QPainter& painter, const QString& name);

    // The shared base button theme: a new rounded theme until one is set. Copy it before changing it.
    static std::shared_ptr<QRVNButtonTheme> buttonBaseTheme();
    static void setButtonBaseTheme(std::shared_ptr<QRVNButtonTheme> theme);
    // Makes the knob widgets of knob views; until one is set, the widget library's own knob.
    static HZXKnobClass knobClass();
    static void setKnobClass(HZXKnobClass knobClass);
};

// Stores an opaque RGB colour (components 0 to 1) under the name.
void addHZXThemeColor(const QString& name, double red, double green, double blue);
