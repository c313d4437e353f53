/*
 * Maps colour names to shared, immutable brushes and hands the button theme and knob factory on to
 * HZXControlViewLook. Every lookup goes through colors(), which fills in the defaults before it
 * first gives out the table, so additions made at start-up land on top of them. Painter setters
 * look the name up first and touch the painter when an entry exists. Nothing here locks, so all
 * calls belong on one thread.
 */
#include "engine/ui/HZXTheme.h"

#include "widgets/knob/QRVNKnob.h"

#include <QPainter>
#include <QPen>

namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// can already reach the table.
QHash<QString, HZXTheme::Entry>& table() {
    static QHash<QString, HZXTheme::Entry> colours;
    return colours;
}

void fillDefaults(QHash<QString, HZXTheme::Entry>& colours) {
    struct Default {
        const char* name;
        double red, green, blue;
    };
    static constexpr Default defaults[] = {
        {kHZXThemeBlack, 0.16, 0.14, 0.15},         {kHZXThemeDarkGray, 0.18, 0.18, 0.18},
        {kHZXThemeMediumGray, 0.31, 0.29, 0.29},    {kHZXThemeLightGray, 0.54, 0.51, 0.50},
        {kHZXThemeWhite, 0.95, 0.93, 0.91},         {kHZXThemeRed, 0.99, 0.45, 0.28},
        {kHZXThemeGreen, 0.27, 0.82, 0.47},         {kHZXThemeBlue, 0.41, 0.73, 0.69},
        {kHZXThemeYellow, 0.94, 0.78, 0.26},        {kHZXThemeSelectedColor, 0.00, 0.53, 0.77},
        {kHZXThemePortVideoColor, 0.28, 0.28, 0.29}, {kHZXThemePortControlColor, 0.64, 0.64, 0.65},
    };
    // QBrush is built from an opaque QColor here; the double components are narrowed to the float
    // that fromRgbF takes.
    for (const Default& d : defaults) {
        colours.insert(QString::fromLatin1(d.name),
                       std::make_shared<const QBrush>(QColor::fromRgbF(float(d.red), float(d.green), float(d.blue), 1.0f)));
    }
    // The accents are the very entries of yellow and white.
    colours.insert(QString::fromLatin1(kHZXThemePortVideoAccentColor), colours.value(QString::fromLatin1(kHZXThemeYellow)));
    // Both accent inserts must follow the loop: value() copies the pointer stored at that moment,
    // so run earlier they would store null entries.
    colours.insert(QString::fromLatin1(kHZXThemePortControlAccentColor), colours.value(QString::fromLatin1(kHZXThemeWhite)));
    colours.insert(QString::fromLatin1(kHZXThemePanelRecessedColor),
                   std::make_shared<const QBrush>(QColor::fromRgbF(0.10f, 0.10f, 0.10f, 1.0f)));
}

}  // namespace

QHash<QString, HZXTheme::Entry>& HZXTheme::colors() {
    static bool filled = false;
    if (!filled) {
        // A flag rather than a test for emptiness: a caller who clears the table does not get the
        // defaults back.
        filled = true;
        fillDefaults(table());
    }
    return table();
}

HZXTheme::Entry HZXTheme::colorObject(const QString& name) {
    return colors().value(name);
}

QColor HZXTheme::color(const QString& name) {
    Entry entry = colorObject(name);
    return entry ? entry->color() : QColor();
}

QBrush HZXTheme::brush(const QString& name) {
    Entry entry = colorObject(name);
    return entry ? *entry : QBrush();
}

void HZXTheme::addColor(const QBrush& color, const QString& name) {
    // Makes a new object instead of changing the old brush, so code still holding the earlier
    // Entry keeps drawing with it.
    colors().insert(name, std::make_shared<const QBrush>(color));
}

void HZXTheme::setFillColor(QPainter& painter, const QString& name) {
    Entry entry = colorObject(name);
    if (!entry) {
        return;
    }
    painter.setBrush(*entry);
    // Works on a copy of the current pen and swaps just its brush, so width, dash pattern and caps
    // survive.
    QPen pen = painter.pen();
    pen.setBrush(*entry);
    painter.setPen(pen);
}

void HZXTheme::setStrokeColor(QPainter& painter, const QString& name) {
    Entry entry = colorObject(name);
    if (!entry) {
        return;
    }
    QPen pen = painter.pen();
    pen.setBrush(*entry);
    painter.setPen(pen);
}

std::shared_ptr<QRVNButtonTheme> HZXTheme::buttonBaseTheme() {
    return HZXControlViewLook::buttonBaseTheme();
}

void HZXTheme::setButtonBaseTheme(std::shared_ptr<QRVNButtonTheme> theme) {
    HZXControlViewLook::setButtonBaseTheme(std::move(theme));
}

HZXKnobClass HZXTheme::knobClass() {
    // An empty std::function means no class was installed. The result is a copy, so a factory
    // already fetched does not follow a later setKnobClass().
    const HZXKnobClass& installed = HZXControlViewLook::knobClass();
    if (installed) {
        return installed;
    }
    return [] { return new QRVNKnob(); };
}

void HZXTheme::setKnobClass(HZXKnobClass knobClass) {
    HZXControlViewLook::setKnobClass(std::move(knobClass));
}

void addHZXThemeColor(const QString& name, double red, double green, double blue) {
    HZXTheme::addColor(QColor::fromRgbF(float(red), float(green), float(blue), 1.0f), name);
}
