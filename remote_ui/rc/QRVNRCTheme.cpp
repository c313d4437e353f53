/*
 * Works out a row's colours in two steps: a base colour picked by the target's state, then a
 * lightening for the pointer. The border is derived from the finished background, so it has a
 * colour just when the background has one.
 */
#include "remote_ui/rc/QRVNRCTheme.h"

#include "foundation/utils/QRVNColor.h"

// Computed once from the default panel grey; a panel background set later does not change it.
QRVNRCTheme::QRVNRCTheme() : borderColor(QRVNColor::lighten(grey(1.0 / 3.0), 0.04)) {}

QBrush QRVNRCTheme::panelBackground() const {
    return panelBackgroundPattern ? *panelBackgroundPattern : QBrush(panelBackgroundColor);
}

std::optional<QColor> QRVNRCThemeLightenColorForState(const std::optional<QColor>& color, const QRVNRCTargetControlState& state) {
    if (!color)
        return std::nullopt;
    if (state.hovered)
        return QRVNColor::lighten(*color, 0.03);
    if (state.active)
        return QRVNColor::lighten(*color, 0.1);
    return color;
}

std::optional<QColor> QRVNRCTheme::backgroundColorForTargetControlState(const QRVNRCTargetControlState& state) const {
    std::optional<QColor> color;
    // Info outranks mapped: a selected target with both flags takes infoColor.
    if (state.target.selected)
        color = state.target.info ? infoColor : state.target.mapped ? mappedColor : panelTextColor;
    else if (state.hovered || state.active)
        color = panelRecessedColor;
    return QRVNRCThemeLightenColorForState(color, state);
}

std::optional<QColor> QRVNRCTheme::foregroundColorForTargetControlState(const QRVNRCTargetControlState& state) const {
    if (state.target.selected)
        return selectedColor;
    const QColor color = state.target.info ? infoColor : state.target.mapped ? mappedColor : panelTextColor;
    return QRVNRCThemeLightenColorForState(color, state);
}

std::optional<QColor> QRVNRCTheme::borderColorForTargetControlState(const QRVNRCTargetControlState& state) const {
    // A hovered row is lightened by 0.03 in the background, 0.03 again here, then 0.04.
    const auto lightened = QRVNRCThemeLightenColorForState(backgroundColorForTargetControlState(state), state);
    if (!lightened)
        return std::nullopt;
    return QRVNColor::lighten(*lightened, 0.04);
}
